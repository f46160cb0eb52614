// The real file system's side of the contract: only regular files are opened, nothing blocks on a
// FIFO, no link is followed at the end of a path, and Move never replaces what is at its target.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/platform/FileSystem.h"
#include "engine/testing/TempFolder.h"

using namespace engine::platform;

namespace {
// Gives each test its own temporary folder and a real PosixFileSystem. Paths go through Path() so
// that nothing is created outside that folder.
class PosixFileSystemTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return folder.Path() + "/" + name; }
    engine::testkit::TempFolder folder{"posix-fs"};
    PosixFileSystem fs;
};

// Passes only if the call throws FileSystemError with the fragment somewhere in its message.
// Another exception type isn't caught here and fails the test by escaping.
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
    // Nobody opens the other end of this FIFO, so a plain blocking open would hang the test
    // instead of failing it.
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
    // Both links report Other, even the one whose target is a regular file: the type is that of
    // the link itself.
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
        // A write that followed the dangling link would create "nowhere" rather than fail, so
        // links must be refused before anything is written.
        ExpectRefused([&] { fs.WriteAll(path, "x"); }, c.refusal);
        ExpectRefused([&] { fs.Append(path, "x"); }, c.refusal);
        ExpectRefused([&] { fs.Fsync(path); }, c.refusal);
        ExpectRefused([&] { fs.NewWritableFile(path); }, c.refusal);
        ExpectRefused([&] { fs.NewAppendableFile(path); }, c.refusal);
    }
    EXPECT_EQ(fs.ReadAll(Path("target")), "t");  // untouched through its link
    EXPECT_EQ(fs.GetFileType(Path("missing")), FileType::Missing);
    // "target" is a regular file, so nothing can exist below it. The answer is Missing, not an
    // error.
    EXPECT_EQ(fs.GetFileType(Path("target/below")), FileType::Missing);
}

TEST_F(PosixFileSystemTest, MoveNeverReplacesWhatIsAtItsTarget) {
    fs.WriteAll(Path("from"), "value");
    fs.WriteAll(Path("taken"), "kept");
    std::filesystem::create_symlink(Path("nowhere"), Path("dangling"));
    EXPECT_THROW(fs.Move(Path("from"), Path("taken")), FileSystemError);
    // An existence check that follows links would find nothing here and let the move replace the
    // link.
    EXPECT_THROW(fs.Move(Path("from"), Path("dangling")), FileSystemError);
    // The refused moves must also leave the source in place, since the next move still needs
    // "from".
    EXPECT_EQ(fs.ReadAll(Path("taken")), "kept");
    fs.Move(Path("from"), Path("free"));
    EXPECT_EQ(fs.ReadAll(Path("free")), "value");
    EXPECT_EQ(fs.GetFileType(Path("from")), FileType::Missing);
}
