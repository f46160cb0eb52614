/*
 * Runs a simulated file system through writes, syncs, injected faults and reboots, and checks what
 * is left. File contents become durable through Fsync and names through FsyncDirectory on the
 * folder; a PowerLoss reboot returns to that durable state, while ProcessKill keeps all that was
 * visible. Faults count mutating calls from the moment they are injected, and after a crash such
 * calls throw until Reboot, though reads still work. AppliedCalls lists the mutating calls that
 * took effect, in order, so tests can compare whole sequences.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/FaultInjectingFileSystem.h"

using namespace engine::platform;
using Fs = FaultInjectingFileSystem;
using Names = std::vector<std::string>;

TEST(FaultInjectingFileSystem, Hello) {
    Fs fs;
    fs.CreateDirectories("/data");
    fs.WriteAll("/data/a", "one");
    fs.Fsync("/data/a");
    // Fsync covered the bytes; this makes the name durable. Without it the file would be gone
    // after the power loss.
    fs.FsyncDirectory("/data");
    fs.InjectFault(1, Fs::FaultKind::Crash);  // the next mutating call stops the world
    EXPECT_THROW(fs.WriteAll("/data/a", "two"), FileSystemError);
    fs.Reboot(Fs::RebootKind::PowerLoss);
    EXPECT_EQ(fs.ReadAll("/data/a"), "one");
}

TEST(FaultInjectingFileSystem, PowerLossKeepsOnlySyncedBytesUnderSyncedNames) {
    Fs fs;
    fs.CreateDirectories("/d");
    fs.WriteAll("/d/synced", "kept");
    fs.Fsync("/d/synced");
    fs.WriteAll("/d/unsynced", "lost bytes");
    // Makes the two names present so far durable, but not the bytes of the unsynced file. That
    // file therefore comes back empty instead of missing.
    fs.FsyncDirectory("/d");
    fs.Append("/d/synced", " and more");  // bytes after the last fsync
    fs.WriteAll("/d/new", "never named durably");
    // Syncs the bytes of a file whose name was added after the folder's last sync, so the name is
    // lost and the bytes cannot be reached.
    fs.Fsync("/d/new");
    fs.Replace("/d/unsynced", "/d/renamed");  // a rename whose folder is not fsynced

    fs.Reboot(Fs::RebootKind::PowerLoss);
    // The old name is back because the rename was never synced, and "new" is absent for the same
    // reason.
    EXPECT_EQ(fs.List("/d"), (Names{"synced", "unsynced"}));
    EXPECT_EQ(fs.ReadAll("/d/synced"), "kept");
    EXPECT_EQ(fs.ReadAll("/d/unsynced"), "");
}

TEST(FaultInjectingFileSystem, ProcessKillKeepsThePageCache) {
    Fs fs;
    fs.CreateDirectories("/d");
    fs.WriteAll("/d/a", "unsynced");
    fs.Replace("/d/a", "/d/b");
    fs.Reboot(Fs::RebootKind::ProcessKill);
    // Nothing was synced here, yet both the rename and the bytes survive, since only the process
    // died.
    EXPECT_EQ(fs.List("/d"), (Names{"b"}));
    EXPECT_EQ(fs.ReadAll("/d/b"), "unsynced");
}

TEST(FaultInjectingFileSystem, FaultKinds) {
    Fs fs;
    fs.CreateDirectories("/d");  // mutating call 1
    fs.WriteAll("/d/a", "old");

    // Counting starts here, not at the first call of the test: "+1" is call 1 and passes, "+2" is
    // call 2 and fails. The fault is then used up, so "+3" succeeds.
    fs.InjectFault(2, Fs::FaultKind::Fail);
    fs.Append("/d/a", "+1");
    EXPECT_THROW(fs.Append("/d/a", "+2"), FileSystemError);  // fails without effect
    fs.Append("/d/a", "+3");                                 // and the world goes on
    EXPECT_EQ(fs.ReadAll("/d/a"), "old+1+3");

    fs.InjectFault(1, Fs::FaultKind::TornCrash);
    EXPECT_THROW(fs.Append("/d/a", "ABCD"), FileSystemError);
    EXPECT_TRUE(fs.IsCrashed());
    EXPECT_THROW(fs.Delete("/d/a"), FileSystemError);  // every later mutating call is lost
    // Two of the four bytes, "AB", were written before the crash. They can be read without a
    // reboot.
    EXPECT_EQ(fs.ReadAll("/d/a"), "old+1+3AB");        // half of the torn write landed
    fs.Reboot(Fs::RebootKind::ProcessKill);
    EXPECT_FALSE(fs.IsCrashed());
    fs.Delete("/d/a");
    EXPECT_FALSE(fs.Exists("/d/a"));
}

TEST(FaultInjectingFileSystem, HookSeesEveryCallAndCanFailIt) {
    Fs fs;
    fs.CreateDirectories("/d");
    fs.WriteAll("/d/a", "x");
    std::vector<std::string> seen;
    fs.SetHook([&](const Fs::Call& call) {
        seen.push_back(call.op);
        // An exception of a foreign type shows that the hook's error reaches the caller as it is,
        // not wrapped in FileSystemError.
        if (call.op == "Delete") throw std::logic_error("not a file-system error");
    });
    EXPECT_EQ(fs.ReadAll("/d/a"), "x");
    EXPECT_THROW(fs.Delete("/d/a"), std::logic_error);
    // The hook runs before the call takes effect, so the file is still there after the failed
    // Delete.
    EXPECT_TRUE(fs.Exists("/d/a"));
    EXPECT_EQ(seen, (Names{"ReadAll", "Delete", "Exists"}));
}

TEST(FaultInjectingFileSystem, BehavesLikeAFileSystem) {
    Fs fs;
    EXPECT_THROW(fs.WriteAll("/missing/a", "x"), FileSystemError);
    fs.CreateDirectories("/d/e");
    EXPECT_TRUE(fs.Exists("/d"));
    // Three kinds of line end in one file. Each ends a line, and the last adds no empty fourth
    // one. The size of 7 shows that the bytes are stored unchanged: three digits and four end
    // characters.
    fs.WriteAll("/d/e/a", "1\r\n2\r3\n");
    EXPECT_EQ(fs.ReadAllLines("/d/e/a"), (Names{"1", "2", "3"}));
    EXPECT_EQ(fs.FileSize("/d/e/a"), 7u);
    fs.WriteAll("/d/e/b", "b");
    // Strictly less, although the files are made one right after the other: creation times must
    // order them.
    EXPECT_LT(fs.CreationTime("/d/e/a"), fs.CreationTime("/d/e/b"));
    auto created = fs.CreationTime("/d/e/a");
    EXPECT_THROW(fs.Move("/d/e/b", "/d/e/a"), FileSystemError);  // Move refuses an existing target
    fs.Replace("/d/e/a", "/d/e/b");                              // Replace does not
    EXPECT_EQ(fs.CreationTime("/d/e/b"), created);               // a renamed file keeps its time
    EXPECT_THROW(fs.ReadAll("/d/e/a"), FileSystemError);
    fs.Delete("/d/e/a");  // deleting a missing file is fine
    fs.SetMode("/d/e/b", 0600);
    EXPECT_EQ(fs.Mode("/d/e/b"), 0600u);
    EXPECT_EQ(fs.AppliedCalls().back(), "SetMode /d/e/b");
}

TEST(FaultInjectingFileSystem, OpenFilesWriteAndSyncTheirInodeAndCountAsMutatingCalls) {
    Fs fs;
    fs.CreateDirectories("/d");
    auto file = fs.NewWritableFile("/d/a");
    file->Append("one ");
    fs.Replace("/d/a", "/d/b");  // the open file follows its inode, not its name
    file->Append("two");
    file->Sync();
    file->Close();
    EXPECT_THROW(file->Append("x"), FileSystemError);
    EXPECT_EQ(fs.ReadAll("/d/b"), "one two");
    // Calls through the open file are listed under the name it was opened with, even after the
    // rename. Sync appears as Fsync, while Close and the refused Append leave no entry.
    EXPECT_EQ(fs.AppliedCalls(), (Names{"CreateDirectories /d", "NewWritableFile /d/a", "Append /d/a",
                                        "Replace /d/a -> /d/b", "Append /d/a", "Fsync /d/a"}));
    // The bytes were synced through the open file; this adds the new name, and the power loss
    // below needs both.
    fs.FsyncDirectory("/d");
    fs.Reboot(Fs::RebootKind::PowerLoss);
    EXPECT_EQ(fs.ReadAll("/d/b"), "one two");

    // Opening for append keeps the contents, so "!" lands after what survived the reboot.
    auto appended = fs.NewAppendableFile("/d/b");
    appended->Append("!");
    EXPECT_EQ(fs.ReadAll("/d/b"), "one two!");
    fs.InjectFault(1, Fs::FaultKind::TornCrash);
    EXPECT_THROW(appended->Append("0123"), FileSystemError);
    // A torn write through an open file behaves like one by path: half of "0123" arrives.
    EXPECT_EQ(fs.ReadAll("/d/b"), "one two!01");
}

TEST(FaultInjectingFileSystem, DirectoriesAreNotFiles) {
    Fs fs;
    fs.CreateDirectories("/d/sub");
    fs.WriteAll("/d/f", "x");
    EXPECT_EQ(fs.GetFileType("/d/sub"), engine::platform::FileType::Directory);
    EXPECT_EQ(fs.GetFileType("/d/f"), engine::platform::FileType::Regular);
    // A missing path is an answer here and not an error, unlike reading it.
    EXPECT_EQ(fs.GetFileType("/d/none"), engine::platform::FileType::Missing);
    EXPECT_THROW(fs.ReadAll("/d/sub"), FileSystemError);
    EXPECT_THROW(fs.WriteAll("/d/sub", "x"), FileSystemError);
    EXPECT_THROW(fs.NewWritableFile("/d/sub"), FileSystemError);
    EXPECT_THROW(fs.Delete("/d/sub"), FileSystemError);
    EXPECT_THROW(fs.Replace("/d/f", "/d/sub"), FileSystemError);
    EXPECT_THROW(fs.Move("/d/f", "/d/sub"), FileSystemError);
    // None of the refused calls may have moved or emptied the source file.
    EXPECT_EQ(fs.ReadAll("/d/f"), "x");
}

TEST(FaultInjectingFileSystem, FoldersMadeDurablySyncTheFolderThatHoldsEachNewOne) {
    Fs fs;
    fs.CreateDirectories("/a");
    // Of the three folders only b and c are new. Their names are held by /a and /a/b, so those two
    // are synced, from the top down, and /a/b/c itself needs no sync.
    engine::platform::CreateDirectoriesDurably(fs, "/a/b/c");
    EXPECT_EQ(fs.AppliedCalls(), (Names{"CreateDirectories /a", "CreateDirectories /a/b/c",
                                        "FsyncDirectory /a", "FsyncDirectory /a/b"}));
    engine::platform::CreateDirectoriesDurably(fs, "/a/b/c");  // there already: nothing to do
    EXPECT_EQ(fs.AppliedCalls().size(), 4u);
}
