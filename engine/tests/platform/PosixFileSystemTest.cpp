// The real file system's side of the contract: only regular files are opened, nothing blocks on a
// FIFO, no link is followed at the end of a path or at its folder, Move never replaces what is at
// its target, and what it creates is private from the call that creates it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/FileSystem.h"
#include "engine/testing/ScopedUmask.h"
#include "engine/testing/TempFolder.h"

using namespace engine::platform;

namespace {
// Each test gets its own fixture object, so its own folder and file system. The folder is declared
// before fs and so outlives it.
class PosixFileSystemTest : public ::testing::Test {
  protected:
    // Plain concatenation: a name may hold slashes, as "target/below" does, and nothing checks
    // that the result exists.
    std::string Path(const std::string& name) const { return folder.Path() + "/" + name; }
    engine::testkit::TempFolder folder{"posix-fs"};
    PosixFileSystem fs;
};

// lstat describes a link itself, not what it points at. The mask drops the file type bits and
// keeps the permission bits, so 0100600 comes back as 0600. The failure value 0xffff lies above
// 07777, so it can't equal a real mode and a missing file fails the comparison.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xffff;
}

// Passes only if the call throws FileSystemError and its message contains the fragment. Another
// exception type leaves this helper and fails the test. Both failures recorded here are non-fatal,
// so a caller's loop goes on to its next case.
void ExpectRefused(const std::function<void()>& call, const std::string& fragment) {
    try {
        call();
        ADD_FAILURE() << "not refused";
    } catch (const FileSystemError& e) {
        EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
    }
}
}  // namespace

TEST_F(PosixFileSystemTest, Hello) {
    auto file = fs.NewWritableFile(Path("a"));
    file->Append("hello ");
    file->Append("world");
    file->Sync();
    file->Close();
    EXPECT_EQ(fs.ReadAll(Path("a")), "hello world");
    EXPECT_EQ(fs.GetFileType(Path("a")), FileType::Regular);
}

TEST_F(PosixFileSystemTest, OnlyRegularFilesAreOpenedAndNothingBlocks) {
    // Nothing holds the other end of this FIFO, so an ordinary blocking open would hang the test
    // instead of failing it. The setup is asserted because the "fifo" case means nothing without
    // it.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink(Path("nowhere"), Path("dangling"));
    fs.WriteAll(Path("target"), "t");
    std::filesystem::create_symlink(Path("target"), Path("link"));
    std::filesystem::create_directory(Path("dir"));
    struct Case {
        const char* name;
        FileType type;
        const char* refusal;
    };
    // "dangling" and "link" expect the same answer: the type is that of the link itself, whether
    // or not its target exists.
    const Case cases[] = {{"fifo", FileType::Other, "it is a FIFO, not a regular file"},
                          {"dangling", FileType::Other, "it is a symbolic link, not a regular file"},
                          {"link", FileType::Other, "it is a symbolic link, not a regular file"},
                          {"dir", FileType::Directory, "it is a directory, not a regular file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        EXPECT_EQ(fs.GetFileType(path), c.type);
        ExpectRefused([&] { fs.ReadAll(path); }, c.refusal);
        ExpectRefused([&] { fs.ReadAllLines(path); }, c.refusal);
        ExpectRefused([&] { fs.WriteAll(path, "x"); }, c.refusal);
        ExpectRefused([&] { fs.Append(path, "x"); }, c.refusal);
        ExpectRefused([&] { fs.Fsync(path); }, c.refusal);
        ExpectRefused([&] { fs.NewWritableFile(path); }, c.refusal);
        ExpectRefused([&] { fs.NewAppendableFile(path); }, c.refusal);
    }
    EXPECT_EQ(fs.ReadAll(Path("target")), "t");  // untouched through its link
    EXPECT_EQ(fs.GetFileType(Path("missing")), FileType::Missing);
    // "target" is a regular file, so the lookup fails with ENOTDIR rather than ENOENT; both count
    // as Missing.
    EXPECT_EQ(fs.GetFileType(Path("target/below")), FileType::Missing);
}

TEST_F(PosixFileSystemTest, MoveNeverReplacesWhatIsAtItsTarget) {
    fs.WriteAll(Path("from"), "value");
    fs.WriteAll(Path("taken"), "kept");
    std::filesystem::create_symlink(Path("nowhere"), Path("dangling"));
    EXPECT_THROW(fs.Move(Path("from"), Path("taken")), FileSystemError);
    // An existence check that follows links would find nothing here, and a plain rename would then
    // replace the link.
    EXPECT_THROW(fs.Move(Path("from"), Path("dangling")), FileSystemError);
    EXPECT_EQ(fs.ReadAll(Path("taken")), "kept");
    // This also shows that the two refused moves left their source in place.
    fs.Move(Path("from"), Path("free"));
    EXPECT_EQ(fs.ReadAll(Path("free")), "value");
    EXPECT_EQ(fs.GetFileType(Path("from")), FileType::Missing);
}

TEST_F(PosixFileSystemTest, FilesAndFoldersArePrivateFromTheCallThatCreatesThemAndNeverWidened) {
    struct Creation {
        const char* name;
        std::function<void(PosixFileSystem&, const std::string&)> create;
    };
    const Creation creations[] = {
        {"NewWritableFile", [](PosixFileSystem& fs, const std::string& p) { fs.NewWritableFile(p); }},
        {"NewAppendableFile", [](PosixFileSystem& fs, const std::string& p) { fs.NewAppendableFile(p); }},
        {"NewExclusiveFile", [](PosixFileSystem& fs, const std::string& p) { fs.NewExclusiveFile(p); }},
        {"WriteAll", [](PosixFileSystem& fs, const std::string& p) { fs.WriteAll(p, "x"); }},
        {"Append", [](PosixFileSystem& fs, const std::string& p) { fs.Append(p, "x"); }},
        {"WriteFileAtomically",
         [](PosixFileSystem& fs, const std::string& p) { WriteFileAtomically(fs, p, "x"); }},
    };
    // The umask only clears bits from the mode asked for: 0600 under 0277 leaves 0400, and 0700
    // leaves 0500. Under 022, a file asked for with 0666 would show up as 0644. Each entry of
    // folders is a suffix to the base path, "" being the base itself.
    struct Mask {
        mode_t umask;
        unsigned file;
        unsigned folder;
        std::vector<std::string> folders;  // made by one CreateDirectories, outermost first
    };
    // The usual umask would make them readable by everyone; a stricter one narrows them further (a
    // folder made without write permission takes no further parts, except for root).
    const Mask masks[] = {{022, 0600, 0700, {"", "/a", "/a/b"}},
                          {077, 0600, 0700, {"", "/a", "/a/b"}},
                          {0277, 0400, 0500, {""}}};
    for (const Mask& m : masks) {
        SCOPED_TRACE(m.umask);
        // to_string writes decimal, so the bases are umask18, umask63 and umask191. Separate bases
        // make every round create its files anew.
        const std::string base = Path("umask" + std::to_string(m.umask));
        {
            // The umask belongs to the whole process, so the block limits it to the one call under
            // test.
            engine::testkit::ScopedUmask umask(m.umask);
            fs.CreateDirectories(base + m.folders.back());
        }
        // The modes must be read before the next line overwrites them.
        for (const auto& folder : m.folders) EXPECT_EQ(ModeOf(base + folder), m.folder) << folder;
        // A folder left at 0500 would refuse new files to anyone but root. chmod ignores the
        // umask.
        for (const auto& folder : m.folders) ::chmod((base + folder).c_str(), 0700);
        for (const auto& c : creations) {
            const std::string path = base + "/" + c.name;
            engine::testkit::ScopedUmask umask(m.umask);
            // Each way of creating has a path of its own, since opening an existing file would
            // leave its old mode and prove nothing.
            c.create(fs, path);
            EXPECT_EQ(ModeOf(path), m.file) << c.name;
        }
    }
}

TEST_F(PosixFileSystemTest, AnExclusiveFileIsOneTheCallMade) {
    fs.WriteAll(Path("taken"), "kept");
    std::filesystem::create_symlink(Path("nowhere"), Path("dangling"));
    std::filesystem::create_directory(Path("dir"));
    for (const char* name : {"taken", "dangling", "dir"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(fs.NewExclusiveFile(Path(name)), FileSystemError);
    }
    EXPECT_EQ(fs.ReadAll(Path("taken")), "kept");
    // A create that followed the dangling link would have made this file.
    EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
}

TEST_F(PosixFileSystemTest, AnAtomicWriteNeverWritesThroughAStaleTempFile) {
    // A temp file left behind, here a hard link to another file that is readable by everyone: the
    // write must not pour its bytes into that file nor take over its mode.
    fs.WriteAll(Path("other"), "not yours");
    ::chmod(Path("other").c_str(), 0644);
    // Both names now share one inode, so bytes or a mode set through the temp name would show in
    // "other". If WriteFileAtomically used another temp name, this one would remain and the last
    // check would fail.
    ASSERT_EQ(::link(Path("other").c_str(), Path("token.xml.tmp").c_str()), 0);
    engine::testkit::ScopedUmask umask(022);
    WriteFileAtomically(fs, Path("token.xml"), "secret");
    EXPECT_EQ(fs.ReadAll(Path("token.xml")), "secret");
    EXPECT_EQ(ModeOf(Path("token.xml")), 0600u);
    EXPECT_EQ(fs.ReadAll(Path("other")), "not yours");
    EXPECT_EQ(ModeOf(Path("other")), 0644u);
    EXPECT_EQ(fs.GetFileType(Path("token.xml.tmp")), FileType::Missing);
}

TEST_F(PosixFileSystemTest, NothingIsReachedThroughAFolderThatIsASymbolicLink) {
    // "linked" stands where a subfolder is expected and points at a folder elsewhere.
    std::filesystem::create_directory(Path("elsewhere"));
    fs.WriteAll(Path("elsewhere/kept"), "kept");
    fs.WriteAll(Path("elsewhere/other"), "other");
    std::filesystem::create_directory_symlink(Path("elsewhere"), Path("linked"));
    fs.WriteAll(Path("here"), "here");
    // One name exists behind the link and the other doesn't, so both opening and creating are
    // tried.
    const std::string kept = Path("linked/kept");
    const std::string fresh = Path("linked/fresh");
    const std::function<void()> calls[] = {
        [&] { fs.ReadAll(kept); },
        [&] { fs.ReadAllLines(kept); },
        [&] { fs.WriteAll(kept, "x"); },
        [&] { fs.WriteAll(fresh, "x"); },
        [&] { fs.Append(kept, "x"); },
        [&] { fs.Append(fresh, "x"); },
        [&] { fs.NewWritableFile(kept); },
        [&] { fs.NewAppendableFile(fresh); },
        [&] { fs.NewExclusiveFile(fresh); },
        [&] { fs.Fsync(kept); },
        [&] { fs.Delete(kept); },
        [&] { fs.Replace(Path("linked/other"), kept); },
        [&] { fs.Replace(Path("here"), kept); },
        [&] { fs.Move(Path("here"), fresh); },
        [&] { WriteFileAtomically(fs, kept, "x"); },
        [&] { CreateDirectoriesDurably(fs, Path("linked")); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        // The trace is the zero-based position in calls: 11 is the Replace whose source and target
        // both lie behind the link.
        SCOPED_TRACE(i);
        ExpectRefused(calls[i], "symbolic link");
    }
    ExpectRefused([&] { fs.FsyncDirectory(Path("linked")); }, "it is a symbolic link, not a folder");
    EXPECT_EQ(fs.ReadAll(Path("elsewhere/kept")), "kept");
    EXPECT_EQ(fs.ReadAll(Path("elsewhere/other")), "other");
    EXPECT_EQ(fs.ReadAll(Path("here")), "here");
    // Just "kept" and "other": a file created through the link, or a leftover temp file, would
    // make it three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("elsewhere")), {}), 2);
}
