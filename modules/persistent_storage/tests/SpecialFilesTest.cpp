// On the real file system: whatever is at a store path that is not a regular file (a FIFO, a link,
// dangling or not, a directory) is refused with an I/O error naming it, at once; at the store's own
// scratch names it never hides the main file.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "StorageTestSupport.h"
#include "engine/testing/TempFolder.h"

using namespace storage_test;
using engine::platform::GzipCompress;
using engine::platform::PosixFileSystem;
using qmodules::persistent_storage::OperationError;

namespace {

// Runs a store over the real file system in a temporary folder. The helpers place files, FIFOs and
// links there directly, behind the store's back, while Read, Write and Delete go through the store
// and always use the key "Key", whose main file is Path("Key").
class SpecialFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        store = std::make_unique<PersistentStorage>(std::make_shared<PosixFileSystem>(), true, folder);
        store->Initialize();
    }
    void TearDown() override { store->Dispose(); }

    std::string Path(const std::string& name) const { return folder + "/" + name; }
    void Put(const std::string& name, const std::string& bytes) {
        PosixFileSystem().WriteAll(Path(name), bytes);
    }
    void Fifo(const std::string& name) { ASSERT_EQ(::mkfifo(Path(name).c_str(), 0644), 0); }
    void Link(const std::string& name, const std::string& target) {
        // The target is stored as given and need not exist, which is how the dangling link is
        // made.
        std::filesystem::create_symlink(target, Path(name));
    }
    OperationResult Read() { return Await(loop, store->ReadAsync("Key", OperationPriority::High)); }
    OperationResult Write(const std::string& value) {
        return Await(loop, store->WriteAsync("Key", value, OperationPriority::Normal));
    }
    OperationResult Delete() { return Await(loop, store->DeleteAsync("Key", OperationPriority::High)); }

    engine::testkit::TempFolder temp{"special-files"};
    // Initialized from temp, so it must stay declared after it. The store comes last among the
    // members and is therefore destroyed first, while the loop and the folder still exist.
    std::string folder = temp.Path();
    engine::testkit::TestLoop loop;
    LogRecorder logs;
    std::unique_ptr<PersistentStorage> store;
};

}  // namespace

TEST_F(SpecialFiles, AtTheMainPathEveryOperationIsRefusedAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a FIFO", [this] { Fifo("Key"); }},
        {"a dangling link", [this] { Link("Key", Path("nowhere")); }},
        {"a link to a stored value",
         [this] {
             // The target holds well-formed compressed content, so a store that followed the link
             // would have something to read; the refusal has to come from the link itself.
             Put("elsewhere", GzipCompress("not to be followed"));
             Link("Key", Path("elsewhere"));
         }},
        {"a directory", [this] { std::filesystem::create_directory(Path("Key")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case. For a link this removes the link and not its target.
        std::filesystem::remove_all(Path("Key"));
        c.make();
        const std::string refusal = "'" + Path("Key") + "' is ";
        const OperationResult read = Read();
        EXPECT_FALSE(read.IsCompleted);
        EXPECT_EQ(read.Error, OperationError::Io);
        // Position 0 means that the message has to begin with the quoted path, not merely mention
        // it.
        EXPECT_EQ(read.Content.find(refusal), 0u) << read.Content;
        EXPECT_NE(read.Content.find("the store keeps only regular files there."), std::string::npos);
        EXPECT_FALSE(Write("new").IsCompleted);
        // For the write, the reason is looked up in the log, behind the store's own prefix, and
        // not in the returned content.
        EXPECT_TRUE(logs.Has("Write operation for key: Key failed. Error: " + refusal));
        const OperationResult deleted = Delete();
        EXPECT_FALSE(deleted.IsCompleted);
        EXPECT_EQ(deleted.Content.find(refusal), 0u) << deleted.Content;
        // symlink_status examines the entry itself. A plain exists(path) would follow the dangling
        // link and report false although the link is still there.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(Path("Key"))));  // left alone
        // The refused write must not leave scratch files beside the entry either.
        EXPECT_FALSE(std::filesystem::exists(Path("Key.pertmp")));
        EXPECT_FALSE(std::filesystem::exists(Path("Key.per")));
    }
}

TEST_F(SpecialFiles, AtTheScratchNamesTheyNeverHideTheValue) {
    for (const char* scratch : {"Key.pertmp", "Key.per"}) {
        SCOPED_TRACE(scratch);
        std::filesystem::remove_all(Path("Key"));
        Put("Key", GzipCompress("stored"));
        // Here a regular Key.pertmp with different content sits next to the unusable Key.per. The
        // read below still expects "stored", so that content must not be picked up in place of the
        // main file.
        if (std::string(scratch) == "Key.per") Put("Key.pertmp", GzipCompress("newer"));
        Fifo(scratch);
        EXPECT_EQ(Read(), OperationResult(true, "stored"));
        EXPECT_TRUE(logs.Has("Leftover files of key: Key could not be used"));
        // A write clears the store's own scratch names and goes through.
        EXPECT_EQ(Write("written"), OperationResult(true, ""));
        EXPECT_EQ(Read(), OperationResult(true, "written"));
        // The second pass puts a regular file at Key.pertmp, so the FIFO from the first pass has
        // to be gone by then.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Path("Key.pertmp"))));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Path("Key.per"))));
    }
}
