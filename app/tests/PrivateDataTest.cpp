// What the game keeps is its user's alone: under the usual umask every folder it makes is 0700 and
// every file 0600 from the call that creates it; a data folder that another user owns or may change
// is refused, and links planted in it are not followed; text from its files or from the command line
// cannot drive the terminal, and an input script is a bounded regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Executable.h"
#include "GameHarness.h"
#include "core/states/CoreGameState.h"
#include "engine/testing/ScopedUmask.h"
#include "engine/testing/TempFolder.h"
#include "main_menu/MainMenuState.h"

namespace {

using apptest::GameHarness;
using apptest::ReadFile;
using apptest::RunGame;
using apptest::RunResult;
using apptest::WriteFile;
using engine::platform::IFileSystem;
using engine::platform::IWritableFile;

// The files every launch writes, in the data folder.
const std::vector<std::string> kLaunchFiles = {"DeviceData",
                                               "prefs.json",
                                               "shared_prefs/SecureStorage.xml",
                                               "sdk_outbox/attribution.jsonl",
                                               "sdk_outbox/product_analytics.jsonl",
                                               "sdk_outbox/ad_quality.jsonl"};

// Looks with lstat, so a symbolic link reports its own mode and not its target's. The mask 07777
// keeps the set-id and sticky bits, so a file with one of them set does not pass for a plain 0600.
// A path that cannot be read gives 0xffff, which equals no expected mode and has every group and
// other bit set, so a missing file counts as exposed.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xffff;
}

// The modes of `root` and of everything below it, by path relative to `root` ("" for itself);
// folders end with '/'.
std::map<std::string, unsigned> ModesBelow(const std::string& root) {
    // The root goes in by hand because the iterator below yields only what is inside it.
    std::map<std::string, unsigned> modes{{"/", ModeOf(root)}};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // The extra 1 drops the separator, so `root` must come without a trailing slash: below
        // "/t/data", the entry "/t/data/a/b" becomes "a/b".
        const std::string relative = entry.path().string().substr(root.size() + 1);
        modes[relative + (entry.is_directory() ? "/" : "")] = ModeOf(entry.path().string());
    }
    return modes;
}

// The real file system, looking after every call that creates, writes or renames a file (and
// after every folder it creates) at what others may do with it then.
class PrivacyCheckingFileSystem final : public IFileSystem {
  public:
    // "<path> <mode>" of each look that found group or others allowed something.
    std::vector<std::string> Exposed() const {
        // The list is copied under the lock, so the caller's copy stays as it is while later calls
        // add to the original.
        std::lock_guard lock(_mutex);
        return _exposed;
    }
    std::set<std::string> Looked() const {
        std::lock_guard lock(_mutex);
        return _looked;
    }

    std::unique_ptr<IWritableFile> NewWritableFile(const std::string& p) override {
        // The real call is an argument, so it has finished and the file exists by the time Checked
        // looks at its mode.
        return Checked(p, _real.NewWritableFile(p));
    }
    std::unique_ptr<IWritableFile> NewAppendableFile(const std::string& p) override {
        return Checked(p, _real.NewAppendableFile(p));
    }
    std::unique_ptr<IWritableFile> NewExclusiveFile(const std::string& p) override {
        return Checked(p, _real.NewExclusiveFile(p));
    }
    engine::platform::FileType GetFileType(const std::string& p) override { return _real.GetFileType(p); }
    bool Exists(const std::string& p) override { return _real.Exists(p); }
    void WriteAll(const std::string& p, std::string_view d) override {
        _real.WriteAll(p, d);
        // The look must follow the write: before it a new file does not exist yet, and ModeOf's
        // 0xffff would be recorded as an exposure.
        Look(p);
    }
    void Append(const std::string& p, std::string_view d) override {
        _real.Append(p, d);
        Look(p);
    }
    std::string ReadAll(const std::string& p) override { return _real.ReadAll(p); }
    std::vector<std::string> ReadAllLines(const std::string& p) override { return _real.ReadAllLines(p); }
    void Delete(const std::string& p) override { _real.Delete(p); }
    void Replace(const std::string& f, const std::string& t) override {
        _real.Replace(f, t);
        // Only the target is looked at, since the source's name is gone once the rename is done.
        Look(t);
    }
    void Move(const std::string& f, const std::string& t) override {
        _real.Move(f, t);
        Look(t);
    }
    std::uint64_t FileSize(const std::string& p) override { return _real.FileSize(p); }
    engine::platform::FileTime CreationTime(const std::string& p) override { return _real.CreationTime(p); }
    void Fsync(const std::string& p) override { _real.Fsync(p); }
    void FsyncDirectory(const std::string& d) override { _real.FsyncDirectory(d); }
    void CreateDirectories(const std::string& d) override {
        _real.CreateDirectories(d);
        // This looks at the last folder of the path only. Parents made by the same call are left
        // to the tests, which walk the finished tree with ModesBelow.
        Look(d);
    }
    void SetMode(const std::string& p, unsigned m) override {
        _real.SetMode(p, m);
        Look(p);
    }

  private:
    // Wraps an open file so that each append is followed by a look at its path. It holds a plain
    // reference to the file system, which must therefore outlive every file it hands out. The look
    // goes by name and not by descriptor, so an append after the file was renamed or deleted would
    // be recorded as exposed.
    class File final : public IWritableFile {
      public:
        File(PrivacyCheckingFileSystem& fs, std::string path, std::unique_ptr<IWritableFile> file)
            : _fs(fs), _path(std::move(path)), _file(std::move(file)) {}
        void Append(std::string_view data) override {
            _file->Append(data);
            _fs.Look(_path);
        }
        void Sync() override { _file->Sync(); }
        void Close() override { _file->Close(); }

      private:
        PrivacyCheckingFileSystem& _fs;
        std::string _path;
        std::unique_ptr<IWritableFile> _file;
    };

    std::unique_ptr<IWritableFile> Checked(const std::string& path, std::unique_ptr<IWritableFile> file) {
        Look(path);  // created, and not a byte in it yet
        return std::make_unique<File>(*this, path, std::move(file));
    }
    void Look(const std::string& path) {
        // The mode is read before the lock is taken, so the mutex guards just the two collections.
        const unsigned mode = ModeOf(path);
        std::lock_guard lock(_mutex);
        _looked.insert(path);
        // The mask 077 picks the group and other bits: 0600 gives 0 and passes, while 0644 gives
        // 044 and is recorded. The mode is written in decimal, so 0644 shows as 420 in a failure
        // message. A path exposed at several looks is listed once for each.
        if ((mode & 077) != 0) _exposed.push_back(path + " " + std::to_string(mode));
    }

    engine::platform::PosixFileSystem _real;
    // Mutable so that the const getters can lock it too.
    mutable std::mutex _mutex;
    std::vector<std::string> _exposed;
    std::set<std::string> _looked;
};

bool InMenu(GameHarness& h) {
    auto* menu = h.CurrentState<game::MainMenuState>();
    // The state can be current before its screen exists, so both are asked for.
    return menu && menu->Screen();
}

class PrivateData : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return temp.Path() + "/" + name; }
    RunResult Run(std::vector<std::string> args) {
        // `args` is a copy, so the flags go in front without touching the caller's list.
        args.insert(args.begin(), {"--headless", "--fixed-step"});
        return RunGame(args, Path("output.txt"));
    }
    engine::testkit::TempFolder temp{"private-data"};
};

}  // namespace

TEST_F(PrivateData, EveryFileTheGameWritesIsPrivateFromItsFirstByte) {
    // With this umask a plain create would leave files at 0644 and folders at 0755, so the game
    // has to ask for the narrower modes itself. The harness runs in this process and so is under
    // the same umask.
    engine::testkit::ScopedUmask umask(022);
    auto fs = std::make_shared<PrivacyCheckingFileSystem>();
    const std::string data = Path("data");
    {
        GameHarness h(data, GameHarness::Display::None, fs);
        h.Start();
        ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
        ASSERT_TRUE(h.Press("PlayButton"));
        ASSERT_TRUE(h.RunUntil([&] { return h.CurrentState<game::CoreGameState>() != nullptr; }));
        h.RunFrames(60);
        h.PauseAndResume();  // the pause saves the records kept until then
        h.Stop();
    }
    EXPECT_EQ(fs->Exposed(), std::vector<std::string>{});
    const auto looked = fs->Looked();
    // An empty list of exposures would also result if the game had bypassed this file system.
    // Finding each launch file among the paths looked at rules that out.
    for (const auto& file : kLaunchFiles) EXPECT_EQ(looked.count(data + "/" + file), 1u) << file;
    // The second half of the check: the modes left at the end, including those of anything not
    // written through the checking file system.
    for (const auto& [path, mode] : ModesBelow(data)) {
        EXPECT_EQ(mode, path.back() == '/' ? 0700u : 0600u) << path;
    }
}

TEST_F(PrivateData, AFreshDataFolderAndEverythingInItArePrivateWhateverTheUmaskAllows) {
    // The script lies beside the home folders and not inside them, so its own mode is not among
    // those checked.
    WriteFile(Path("press.txt"), "60 @PlayButton\n");
    for (mode_t mask : {022, 077}) {
        SCOPED_TRACE(mask);
        // The data folder's parents are missing too, as on a first launch in a fresh account.
        const std::string home = Path("home" + std::to_string(mask));
        // The mask is printed in decimal, so the two rounds use "home18" and "home63" and each
        // starts without a data folder.
        const std::string data = home + "/.local/share/peghero";
        RunResult run;
        {
            // The game's process inherits this umask. The scope ends with the run, before the
            // results are examined.
            engine::testkit::ScopedUmask umask(mask);
            run = Run({"--frames", "240", "--data-dir", data, "--input", Path("press.txt")});
        }
        ASSERT_EQ(run.status, 0) << run.output;
        // The walk starts at `home` and not at `data`, so the parents the game had to make,
        // ".local/" and ".local/share/", must be 0700 as well.
        const auto modes = ModesBelow(home);
        for (const auto& [path, mode] : modes) EXPECT_EQ(mode, path.back() == '/' ? 0700u : 0600u) << path;
        for (const auto& file : kLaunchFiles) {
            EXPECT_EQ(modes.count(".local/share/peghero/" + file), 1u) << file << " was not written";
        }
    }
}

TEST_F(PrivateData, ADataFolderOthersOwnOrMayChangeIsRefusedBeforeAnythingIsWritten) {
    // Owned by another user: a folder given away where the test may do so, else one that is root's.
    std::string foreign = "/";
    // To root, "/" is its own folder and would not count as foreign, but root can give a folder
    // away. Other users cannot, and for them "/" serves as it is. The given-away folder is 0700,
    // so only its owner can be the reason for the refusal.
    if (::geteuid() == 0) {
        foreign = Path("theirs");
        std::filesystem::create_directory(foreign);
        ::chmod(foreign.c_str(), 0700);
        ASSERT_EQ(::chown(foreign.c_str(), 4242, 4242), 0);
    }
    // Its name would clear the terminal: the refusal shows it escaped.
    const std::string shared = Path("shared\x1b[2J");
    std::filesystem::create_directory(shared);
    // Set with chmod because the umask would cut the mode given at creation. The tester owns this
    // folder, so here the mode alone is at fault.
    ASSERT_EQ(::chmod(shared.c_str(), 0770), 0);
    struct Case {
        std::string folder;
        std::string refusal;
    };
    const Case cases[] = {
        {foreign, "peghero: the data folder '" + foreign + "' belongs to another user (uid " +
                      std::to_string(::geteuid() == 0 ? 4242 : 0) + "); choose another with --data-dir"},
        {shared, "peghero: the data folder '" + Path("shared\\x1b[2J") +
                     "' can be changed by other users (mode 0770); make it private with chmod 700"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Names are kept in a set because a directory is listed in no particular order.
        const std::set<std::string> before = [&] {
            std::set<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(c.folder))
                names.insert(e.path().string());
            return names;
        }();
        const RunResult run = Run({"--frames", "30", "--data-dir", c.folder});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
        // The escaped name holds the four characters \x1b, so a raw escape byte in the output
        // would mean the name was printed unescaped somewhere.
        EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
        std::set<std::string> after;
        for (const auto& e : std::filesystem::directory_iterator(c.folder)) after.insert(e.path().string());
        EXPECT_EQ(after, before);
    }
}

TEST_F(PrivateData, SubfoldersThatAreLinksAreNotFollowed) {
    // Links planted where the token's and the outboxes' folders belong would move them elsewhere.
    const std::string token =
        "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n"
        "    <string name=\"InstallationToken\">0190a1b2c3d47e5f8a9b0c1d2e3f4a5b</string>\n</map>\n";
    WriteFile(Path("elsewhere/prefs/SecureStorage.xml"), token);
    std::filesystem::create_directories(Path("elsewhere/outbox"));
    // Made and set to 0700 by the test, so that the data folder itself is accepted and the run
    // gets as far as the links inside it.
    std::filesystem::create_directories(Path("data"));
    ::chmod(Path("data").c_str(), 0700);
    std::filesystem::create_directory_symlink(Path("elsewhere/prefs"), Path("data/shared_prefs"));
    std::filesystem::create_directory_symlink(Path("elsewhere/outbox"), Path("data/sdk_outbox"));

    const RunResult run = Run({"--frames", "120", "--data-dir", Path("data")});
    EXPECT_EQ(run.status, 0) << run.output;  // the game plays on without them
    for (const char* folder : {"shared_prefs", "sdk_outbox"}) {
        const std::string named = "'" + Path("data/") + folder + "'";
        bool said = false;
        // The path and the reason must stand on the same line, so a message about one link cannot
        // satisfy the check for the other.
        for (const auto& line : engine::platform::SplitLines(run.output)) {
            said = said || (line.find(named) != std::string::npos &&
                            line.find("is a symbolic link, which is not followed") != std::string::npos);
        }
        EXPECT_TRUE(said) << folder << "\n" << run.output;
    }
    // The expected modes are read at the same moment, so what this pins is the set of names: a
    // file written through either link would appear as an extra key, for instance below "outbox/".
    EXPECT_EQ(ModesBelow(Path("elsewhere")),
              (std::map<std::string, unsigned>{
                  {"/", ModeOf(Path("elsewhere"))},
                  {"outbox/", ModeOf(Path("elsewhere/outbox"))},
                  {"prefs/", ModeOf(Path("elsewhere/prefs"))},
                  {"prefs/SecureStorage.xml", ModeOf(Path("elsewhere/prefs/SecureStorage.xml"))}}));
    EXPECT_EQ(ReadFile(Path("elsewhere/prefs/SecureStorage.xml")), token);
    // The links must also still be links: replacing them with real folders would leave "elsewhere"
    // untouched and pass the checks above.
    EXPECT_TRUE(std::filesystem::is_symlink(Path("data/shared_prefs")));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("data/sdk_outbox")));
}

TEST_F(PrivateData, TextFromStoredFilesCannotDriveTheTerminal) {
    // A key that would retitle the terminal and clear it, in an entry the game drops and names.
    WriteFile(
        Path("data/prefs.json"),
        R"({"\u001b]0;pwned\u0007\u001b[2J": {"type": "int", "value": "x"}, "BackgroundNum": {"type": "int", "value": 1}})");
    ::chmod(Path("data").c_str(), 0700);
    const RunResult run = Run({"--frames", "30", "--data-dir", Path("data")});
    EXPECT_EQ(run.status, 0) << run.output;
    // The doubled backslashes stand for single ones in the output, so this looks for the visible
    // spelling of the key.
    EXPECT_NE(run.output.find("dropped '\\x1b]0;pwned\\x07\\x1b[2J'"), std::string::npos) << run.output;
    for (char control : {'\x1b', '\x07'})
        EXPECT_EQ(run.output.find(control), std::string::npos) << run.output;
}

TEST_F(PrivateData, AnInputScriptIsARegularFileOfAtMostOneMebibyte) {
    // One byte over the limit, the smallest size that must be refused.
    WriteFile(Path("huge.txt"), std::string(engine::ui::InputScript::kMaxFileBytes + 1, '\n'));
    ::chmod(temp.Path().c_str(), 0700);
    struct Case {
        std::string script;
        std::string refusal;
    };
    // The device reports no size and never reaches an end, so a size check alone would let it
    // through and reading it whole would not finish. It has to be refused for its type.
    const Case cases[] = {
        {"/dev/zero", "peghero: the input script '/dev/zero' is not a regular file"},
        {Path("huge.txt"), "peghero: the input script '" + Path("huge.txt") + "' is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult run = Run({"--frames", "5", "--data-dir", Path("data"), "--input", c.script});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
    }
}
