// What the store leaves on disk, how a read recovers from what an interrupted write left behind,
// keys, deletes and durability.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <optional>

#include "StorageTestSupport.h"
#include "engine/platform/Md5.h"

using namespace storage_test;
using engine::platform::FileTime;
using engine::platform::GzipCompress;
using engine::platform::GzipDecompress;
using engine::platform::Md5Hex;
using Fs = FaultInjectingFileSystem;

namespace {
// Adds one helper to the shared fixture. The helper swaps the store but keeps fs, so whatever the
// earlier store wrote is still there for the new one to find.
class OnDisk : public StorageFixture {
  protected:
    // Replaces the store by one that is not started yet, so that what is queued next runs as one
    // batch once Initialize is called.
    void Unstarted() {
        // The old store is disposed before its successor is built, so two live stores do not share
        // the folder.
        store->Dispose();
        store = std::make_unique<PersistentStorage>(fs, true, kFolder);
    }
};
}  // namespace

TEST_F(OnDisk, Hello) {
    EXPECT_EQ(Write("Profile", "{\"level\":3}"), OperationResult(true, ""));
    EXPECT_EQ(Read("Profile"), OperationResult(true, "{\"level\":3}"));
    EXPECT_EQ(Files(), (Names{"Profile"}));  // only the main file stays
    EXPECT_EQ(Delete("Profile"), OperationResult(true, ""));
    // A missing value is (false, "") with no message, while a stored empty string reads as (true,
    // ""). Callers have to look at the flag, not at the content.
    EXPECT_EQ(Read("Profile"), OperationResult(false, ""));
}

TEST_F(OnDisk, ValuesRoundTripWholeAsOneGzipMemberOfTheirUtf8Bytes) {
    std::string longValue;
    // Appends pieces such as "0é,", "7919é," and "5831é," until the value reaches 300000 bytes.
    // The remainders repeat only after 10007 pieces, so the text is long without being one short
    // pattern, and the product stays well within int.
    for (int i = 0; longValue.size() < 300000; ++i) longValue += std::to_string(i * 7919 % 10007) + "é,";
    const std::vector<std::string> values = {
        "",
        "plain",
        "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E",  // 2, 3 and 4 bytes
        "a:b\ncontentHash:1234\r\n::\n",
        longValue,
    };
    for (const auto& value : values) {
        SCOPED_TRACE(value.substr(0, 40));
        ASSERT_EQ(Write("Value", value), OperationResult(true, ""));
        // Decompresses the raw file without going through the store, which pins the format on
        // disk. A matching error in the store's own writing and reading would pass the Read check
        // below but not this one.
        EXPECT_EQ(GzipDecompress(fs->ReadAll(Path("Value"))), value);
        EXPECT_EQ(Files(), (Names{"Value"}));
        EXPECT_EQ(Read("Value"), OperationResult(true, value));
        // The second read goes through a reopened store, so it has to come from the file and not
        // from anything the first store kept in memory.
        Reopen();
        EXPECT_EQ(Read("Value"), OperationResult(true, value));
    }
}

TEST_F(OnDisk, MissingKeysAndDeletes) {
    EXPECT_EQ(Read("Never"), OperationResult(false, ""));
    EXPECT_TRUE(logs.Has("Main file not found for key: Never."));
    // Deleting a key that has no file counts as success, so a delete can be repeated. Only a read
    // reports that the key is missing.
    EXPECT_EQ(Delete("Never"), OperationResult(true, ""));
    EXPECT_TRUE(WaitForLog("Delete operation for key: Never completed successfully."));
}

TEST_F(OnDisk, KeysThatAreNotPlainNamesFailAndTouchNoFile) {
    // Placed straight into the file system, so that a key taken as a path, such as "/data/Victim",
    // would have a real file to hit.
    fs->PutDurable(Path("Victim"), GzipCompress("keep"));
    std::vector<std::string> calls;
    std::mutex mutex;
    // Records reads as well as mutating calls, because a rejected key must not even be looked up.
    // The lock is there because the hook may run on another thread than the test.
    fs->SetHook([&](const Fs::Call& call) {
        std::lock_guard lock(mutex);
        calls.push_back(call.op + " " + call.path);
    });
    // The keys with the endings .per, .pertmp and .corrupt would collide with the files the store
    // itself keeps beside "Victim". The others are empty, hold path parts or whitespace, or use
    // letters outside ASCII.
    for (std::string key :
         {"", "..", "../Victim", "/data/Victim", "sub/Victim", "Victim.per", "Victim.pertmp",
          "Victim.corrupt", "has space", "tab\t", "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87"}) {
        SCOPED_TRACE(key);
        // A braced list is evaluated from left to right, so each operation is answered before the
        // next one starts.
        const std::vector<OperationResult> results = {
            Write(key, "x"), Read(key), Delete(key),
            Await(loop, store->MoveAsideAsync(key, OperationPriority::High))};
        for (const auto& result : results) {
            EXPECT_FALSE(result.IsCompleted);
            EXPECT_NE(result.Content.find("Invalid key"), std::string::npos) << result.Content;
        }
    }
    // The hook refers to the local vector and mutex, so it is removed before the vector is read
    // without the lock and before both go out of scope.
    fs->SetHook(nullptr);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(calls.empty()) << calls.front();
    EXPECT_EQ(Files(), (Names{"Victim"}));
    EXPECT_TRUE(logs.Has("Write operation for key: ../Victim failed. Error: Invalid key"));
}

TEST_F(OnDisk, ADeleteAlsoRemovesWhatAnInterruptedWriteLeft) {
    ASSERT_TRUE(Write("Key", "old").IsCompleted);
    // Stopped at the rename (the 7th mutating call: journal, its line, temp file, its bytes, journal
    // line, sync), the write leaves a complete temp file that a read would promote.
    fs->InjectFault(7, Fs::FaultKind::Crash);
    EXPECT_FALSE(Write("Key", "in flight").IsCompleted);
    // A process kill keeps what was written but not synced, so all three files are still there for
    // the next store.
    Restart(Fs::RebootKind::ProcessKill);
    ASSERT_EQ(Files(), (Names{"Key", "Key.per", "Key.pertmp"}));
    // Removing only the main file would not be enough. The complete temporary file and its journal
    // would let the next read promote "in flight" and bring the deleted key back.
    EXPECT_EQ(Delete("Key"), OperationResult(true, ""));
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(Read("Key"), OperationResult(false, ""));
}

TEST_F(OnDisk, AWriteWhoseJournalCannotBeDeletedSucceedsAndTheNextWriteRemovesIt) {
    // Refuses just the deletion of the journal. Every other call of the write goes through, the
    // rename included.
    fs->SetHook([](const Fs::Call& call) {
        if (call.op == "Delete" && call.path == "/data/Key.per")
            throw engine::platform::FileSystemError("busy");
    });
    // By the time the journal is deleted the value is already in the main file, so the failure is
    // only logged and the write still succeeds.
    EXPECT_EQ(Write("Key", "stored"), OperationResult(true, ""));
    EXPECT_TRUE(
        logs.Has("Write operation for key: Key stored the value but could not delete its metadata: busy"));
    EXPECT_EQ(Files(), (Names{"Key", "Key.per"}));
    fs->SetHook(nullptr);
    // Without a temporary file the journal decides nothing, and a read leaves it.
    EXPECT_EQ(Read("Key"), OperationResult(true, "stored"));
    EXPECT_EQ(Files(), (Names{"Key", "Key.per"}));
    EXPECT_EQ(Write("Key", "next"), OperationResult(true, ""));
    // A write whose own journal deletion works also clears the journal left by the earlier one.
    EXPECT_EQ(Files(), (Names{"Key"}));
    EXPECT_EQ(Read("Key"), OperationResult(true, "next"));
}

TEST_F(OnDisk, TheJournalIsAppendedToAndAnOlderFileHashDecidesOverALaterWriteCutOffBeforeItsOwn) {
    const std::string v1 = "first", v2 = "second", v3 = "third";
    ASSERT_TRUE(Write("Key", v1).IsCompleted);
    // v2 stops after its "fileHash" line, before its sync; the next process promotes it and leaves
    // the journal with v2's lines.
    CrashAt("Fsync", Path("Key.pertmp"));
    EXPECT_FALSE(Write("Key", v2).IsCompleted);
    Restart(Fs::RebootKind::ProcessKill);
    // Only a contentHash and a fileHash line of v2 are in the journal and both match the temporary
    // file, so the read renames it over v1. The journal stays behind, and that sets up the next
    // step.
    EXPECT_EQ(Read("Key"), OperationResult(true, v2));
    EXPECT_EQ(Files(), (Names{"Key", "Key.per"}));
    const std::string v2Lines = fs->ReadAll(Path("Key.per"));
    // The two lines hash different bytes: contentHash covers the plain value, fileHash the
    // compressed file. The promoted main file is the renamed temporary file, so its bytes still
    // give the journal's fileHash.
    EXPECT_EQ(v2Lines, "contentHash:" + Md5Hex(v2) + "\nfileHash:" + Md5Hex(fs->ReadAll(Path("Key"))) + "\n");
    // v3 stops with its temporary file complete, before its own "fileHash" line (the journal's
    // second append): its line follows v2's.
    CrashAt("Append", Path("Key.per"), 2);
    EXPECT_FALSE(Write("Key", v3).IsCompleted);
    Restart(Fs::RebootKind::ProcessKill);
    EXPECT_EQ(GzipDecompress(fs->ReadAll(Path("Key.pertmp"))), v3);
    // The journal now holds v2's contentHash, v2's fileHash and v3's contentHash, in that order.
    // The last line alone would accept the temporary file.
    EXPECT_EQ(fs->ReadAll(Path("Key.per")), v2Lines + "contentHash:" + Md5Hex(v3) + "\n");
    // v2's "fileHash" decides: v3's temporary file does not match it and goes, with the journal.
    EXPECT_EQ(Read("Key"), OperationResult(true, v2));
    EXPECT_TRUE(logs.Has("Temporary file hash does not match metadata for key: Key."));
    // Losing v3 is allowed, since its write was never answered with success. What must not happen
    // is losing v2, which a read has already returned.
    EXPECT_EQ(Files(), (Names{"Key"}));
}

TEST_F(OnDisk, AnAcknowledgedWriteSurvivesAPowerLoss) {
    ASSERT_TRUE(Write("Key", "first").IsCompleted);
    ASSERT_TRUE(Write("Key", "second").IsCompleted);
    Restart(Fs::RebootKind::PowerLoss);  // drops every byte and name that was not synced
    EXPECT_EQ(Read("Key"), OperationResult(true, "second"));
    EXPECT_EQ(Delete("Key"), OperationResult(true, ""));
    // The removal of a name has to be synced as well. Otherwise the power loss would undo it and
    // "second" would be readable again.
    Restart(Fs::RebootKind::PowerLoss);
    EXPECT_EQ(Read("Key"), OperationResult(false, ""));
}

TEST_F(OnDisk, MoveAsideKeepsAnUnreadableValueUnderItsOwnName) {
    fs->PutDurable(Path("Key"), "not gzip");
    // An earlier set-aside file occupies the target name, to show that the move replaces it and
    // does not fail or pick another name.
    fs->PutDurable(Path("Key.corrupt"), "an older one");
    OperationResult read = Read("Key");
    EXPECT_FALSE(read.IsCompleted);
    EXPECT_FALSE(read.Content.empty());  // an error, unlike a missing value
    EXPECT_EQ(Await(loop, store->MoveAsideAsync("Key", OperationPriority::High)), OperationResult(true, ""));
    EXPECT_EQ(Files(), (Names{"Key.corrupt"}));
    EXPECT_EQ(fs->ReadAll(Path("Key.corrupt")), "not gzip");
    Restart(Fs::RebootKind::PowerLoss);  // answered once the rename is on disk
    EXPECT_EQ(Files(), (Names{"Key.corrupt"}));
    EXPECT_EQ(Read("Key"), OperationResult(false, ""));
    // With no main file left there is nothing to move, and that counts as success, as it does for
    // a delete. The file set aside earlier is not needed for it.
    EXPECT_EQ(Await(loop, store->MoveAsideAsync("Key", OperationPriority::High)), OperationResult(true, ""));
}

// ---- Recovery fixtures ---------------------------------------------------------------------------

namespace {
const std::string kOld = "old value";
const std::string kNew = "new value: \xE2\x9C\x93";
// Used both as the bytes of the temporary file and as the input of kFile, so the two agree by
// construction. Constants of one source file are initialized from top to bottom, so this one must
// stay below kNew and above kFile and the case table.
const std::string kNewGz = GzipCompress(kNew);

// States of the temporary file, all derived from kNewGz. None means that no file is created, while
// Empty creates one of zero bytes.
enum class Temp { None, Complete, Partial, Empty, Corrupt };
// Creation time of the temporary file relative to the main file. Only a strictly newer one may be
// promoted, so Equal is discarded just like Older.
enum class Time { Newer, Equal, Older };

// One starting state of the folder and what a single read must make of it. When main is set, the
// main file holds kOld. The temporary file is always made from kNew, so the value read tells which
// of the two won.
struct RecoveryCase {
    const char* name;
    bool main;
    Temp temp;
    // Without a value no journal is created, which is a different case from a journal that holds
    // nothing useful.
    std::optional<std::string> journal;
    Time time;
    OperationResult expected;
    Names filesAfter;
    // Part of a log line the read must produce. Empty means that the log is not checked for this
    // case.
    const char* logged = "";
};

std::string TempBytes(Temp temp) {
    switch (temp) {
        case Temp::Complete:
            return kNewGz;
        case Temp::Partial:
            // The first half of the gzip data lacks the end of the stream and the trailer with its
            // checksum and length.
            return kNewGz.substr(0, kNewGz.size() / 2);
        case Temp::Empty:
            return "";
        case Temp::Corrupt: {
            std::string bytes = kNewGz;
            // XOR with a value other than zero is certain to change the byte, and the length stays
            // the same. Only the content can therefore give the damage away, not the size.
            bytes[bytes.size() / 2] ^= 0x5a;
            return bytes;
        }
        // Not used for a file, as the test skips writing when the state is None. Leaving the
        // switch here gives the function a return value on every path.
        case Temp::None:
            break;
    }
    return "";
}

const std::string kContent = "contentHash:" + Md5Hex(kNew) + "\n";
const std::string kFile = "fileHash:" + Md5Hex(kNewGz) + "\n";
// A well-formed line for another value, which separates a hash that does not match from one that
// cannot be parsed.
const std::string kWrongContent = "contentHash:" + Md5Hex("something else") + "\n";
// The complete journal of a finished write of kOld. Put in front of kContent, it gives the state
// in which a later write was cut off before its own fileHash line.
const std::string kEarlierWrite =
    "contentHash:" + Md5Hex(kOld) + "\nfileHash:" + Md5Hex(GzipCompress(kOld)) + "\n";

const OperationResult kReadsOld(true, kOld);
const OperationResult kReadsNew(true, kNew);

// Promotion leaves the journal, so those cases end with Key and Key.per; a discard removes both
// leftovers. A fileHash decides wherever it stands, otherwise the last contentHash does. With
// kContent + kWrongContent, the hash of "something else" is compared and the read returns kOld.
// The torn hash is cut to 20 characters: 12 for "contentHash:" and 8 of the 32 digits, too few to
// match.
const RecoveryCase kRecoveryCases[] = {
    {"nothing stored", false, Temp::None, std::nullopt, Time::Newer, OperationResult(false, ""), {}},
    {"main only", true, Temp::None, std::nullopt, Time::Newer, kReadsOld, {"Key"}},
    {"stale journal without temp",
     true,
     Temp::None,
     kContent + kFile,
     Time::Newer,
     kReadsOld,
     {"Key", "Key.per"}},
    {"complete temp, contentHash",
     true,
     Temp::Complete,
     kContent,
     Time::Newer,
     kReadsNew,
     {"Key", "Key.per"}},
    {"complete temp, both hashes",
     true,
     Temp::Complete,
     kContent + kFile,
     Time::Newer,
     kReadsNew,
     {"Key", "Key.per"}},
    {"complete temp, no main",
     false,
     Temp::Complete,
     kContent + kFile,
     Time::Newer,
     kReadsNew,
     {"Key", "Key.per"}},
    {"fileHash decides over a wrong contentHash",
     true,
     Temp::Complete,
     kFile + kWrongContent,
     Time::Newer,
     kReadsNew,
     {"Key", "Key.per"}},
    {"the later of two contentHash lines decides",
     true,
     Temp::Complete,
     kWrongContent + kContent,
     Time::Newer,
     kReadsNew,
     {"Key", "Key.per"}},
    {"a later wrong contentHash line decides",
     true,
     Temp::Complete,
     kContent + kWrongContent,
     Time::Newer,
     kReadsOld,
     {"Key"},
     "Temporary file hash does not match metadata for key: Key."},
    {"an earlier write's fileHash decides",
     true,
     Temp::Complete,
     kEarlierWrite + kContent,
     Time::Newer,
     kReadsOld,
     {"Key"}},
    {"partial temp, contentHash",
     true,
     Temp::Partial,
     kContent,
     Time::Newer,
     kReadsOld,
     {"Key"},
     "Temporary file hash does not match metadata for key: Key. Deleting temporary file and metadata."},
    {"partial temp, both hashes", true, Temp::Partial, kContent + kFile, Time::Newer, kReadsOld, {"Key"}},
    {"empty temp, contentHash of a non-empty value",
     true,
     Temp::Empty,
     kContent,
     Time::Newer,
     kReadsOld,
     {"Key"}},
    {"corrupt temp, contentHash", true, Temp::Corrupt, kContent, Time::Newer, kReadsOld, {"Key"}},
    {"partial temp, no main", false, Temp::Partial, kContent, Time::Newer, OperationResult(false, ""), {}},
    {"temp as old as main",
     true,
     Temp::Complete,
     kContent + kFile,
     Time::Equal,
     kReadsOld,
     {"Key"},
     "Temporary file is not newer than the main file for key: Key. Deleting temporary file and metadata."},
    {"temp older than main", true, Temp::Complete, kContent + kFile, Time::Older, kReadsOld, {"Key"}},
    {"temp without journal",
     true,
     Temp::Complete,
     std::nullopt,
     Time::Newer,
     kReadsOld,
     {"Key"},
     "Metadata file does not exist for key: Key. Deleting temporary file."},
    {"journal without a hash name",
     true,
     Temp::Complete,
     "garbage\nsize:12\n",
     Time::Newer,
     kReadsOld,
     {"Key"},
     "No content hash found in metadata for key: Key. Deleting temporary file and metadata."},
    {"journal with a torn first line", true, Temp::Complete, "contentHa", Time::Newer, kReadsOld, {"Key"}},
    {"journal with a torn hash",
     true,
     Temp::Complete,
     kContent.substr(0, 20),
     Time::Newer,
     kReadsOld,
     {"Key"}},
};

class Recovery : public StorageFixture, public ::testing::WithParamInterface<RecoveryCase> {};
}  // namespace

TEST_P(Recovery, ReadsTheRightValueAndLeavesTheRightFiles) {
    const RecoveryCase& c = GetParam();
    // A fixed base time keeps the comparison independent of the clock and of how fast the lines
    // below run.
    const FileTime mainTime = FileTime(std::chrono::seconds(1'800'000'000));
    if (c.main) {
        fs->PutDurable(Path("Key"), GzipCompress(kOld));
        fs->SetCreationTime(Path("Key"), mainTime);
    }
    if (c.temp != Temp::None) {
        fs->PutDurable(Path("Key.pertmp"), TempBytes(c.temp));
        // Newer gives +5 ms, Equal 0 and Older -5 ms, so the comparison has to work on differences
        // far below a second.
        const auto offset = c.time == Time::Newer   ? std::chrono::milliseconds(5)
                            : c.time == Time::Equal ? std::chrono::milliseconds(0)
                                                    : std::chrono::milliseconds(-5);
        // The offset is applied to the same base time even when the case has no main file. Such a
        // case has nothing to compare with, and the hash alone decides.
        fs->SetCreationTime(Path("Key.pertmp"), mainTime + offset);
    }
    // Tests whether the optional holds a value, not whether the text is empty.
    if (c.journal) fs->PutDurable(Path("Key.per"), *c.journal);

    EXPECT_EQ(Read("Key"), c.expected);
    EXPECT_EQ(Files(), c.filesAfter);
    // Looks at the first character, so the default "" skips the check.
    if (*c.logged) {
        EXPECT_TRUE(logs.Has(c.logged)) << c.logged;
    }
    // Whatever was left, the key works normally afterwards.
    EXPECT_EQ(Read("Key"), c.expected);
    EXPECT_EQ(Write("Key", "later"), OperationResult(true, ""));
    EXPECT_EQ(Read("Key"), OperationResult(true, "later"));
    // The write also clears a journal that a promotion or the stale journal case left behind, so
    // every case ends with the main file alone.
    EXPECT_EQ(Files(), (Names{"Key"}));
}

// The third argument turns each case name into part of the test name, so a failing case can be run
// by itself.
INSTANTIATE_TEST_SUITE_P(OnDisk, Recovery, ::testing::ValuesIn(kRecoveryCases),
                         [](const ::testing::TestParamInfo<RecoveryCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 // GoogleTest accepts only ASCII letters, digits and underscores
                                 // here, so "main only" becomes "main_only". Names must stay
                                 // distinct after this replacement. The cast is needed because
                                 // isalnum is undefined for negative char values.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST_F(OnDisk, ARecoveryThatFailsFailsTheReadAndLeavesTheFilesForTheNextOne) {
    struct Case {
        const char* name;
        std::string temp;  // the leftover temporary file
        const char* op;    // the call refused
        const char* path;
        Names filesAfter;  // as the refusal leaves them
        OperationResult next;
    };
    // Most refusals come before anything has changed, so all three files must remain for another
    // attempt.
    const Names all = {"Key", "Key.per", "Key.pertmp"};
    const Case cases[] = {
        {"the journal cannot be read", kNewGz, "ReadAllLines", "/data/Key.per", all, kReadsNew},
        {"the temporary file cannot be read", kNewGz, "ReadAll", "/data/Key.pertmp", all, kReadsNew},
        {"its creation time cannot be read", kNewGz, "CreationTime", "/data/Key.pertmp", all, kReadsNew},
        {"its sync is refused", kNewGz, "Fsync", "/data/Key.pertmp", all, kReadsNew},
        {"the rename is refused", kNewGz, "Replace", "/data/Key.pertmp", all, kReadsNew},
        {"the folder sync after the rename is refused",
         kNewGz,
         "FsyncDirectory",
         "/data",
         {"Key", "Key.per"},
         kReadsNew},
        {"an incomplete one cannot be removed", kNewGz.substr(0, kNewGz.size() / 2), "Delete",
         "/data/Key.pertmp", all, kReadsOld},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an empty file system, and the store is built after it so that it works on
        // this one and not on that of the case before.
        fs = std::make_shared<Fs>();
        store = NewStore();
        fs->PutDurable(Path("Key"), GzipCompress(kOld));
        // No creation times are set here, so the temporary file has to be created after the main
        // file to count as newer.
        fs->PutDurable(Path("Key.pertmp"), c.temp);
        fs->PutDurable(Path("Key.per"), kContent);
        // Drops the log lines of the earlier cases, which would otherwise satisfy the check for
        // the failed read below.
        logs.Clear();
        Refuse(c.op, c.path, "read-only file system");
        // No answer from the main file: the recovery that succeeds later could overturn it.
        const OperationResult read = Read("Key");
        EXPECT_FALSE(read.IsCompleted);
        EXPECT_EQ(read.Error, qmodules::persistent_storage::OperationError::Io);
        EXPECT_NE(read.Content.find("read-only file system"), std::string::npos) << read.Content;
        EXPECT_TRUE(logs.Has("Read operation for key: Key failed. Error: "));
        // Only the refused folder sync leaves two files: the rename has happened and Key already
        // holds the new value. The read fails all the same, because a power loss could still undo
        // that rename.
        EXPECT_EQ(Files(), c.filesAfter);
        // Once the disk is back, the next read (in this process or the next) repeats the recovery.
        fs->SetHook(nullptr);
        Restart(Fs::RebootKind::ProcessKill);
        // The journal has only a contentHash. The complete file matches it and is promoted, while
        // the half file does not and is discarded, which gives kReadsOld.
        EXPECT_EQ(Read("Key"), c.next);
    }
}

TEST_F(OnDisk, LeftoversThatAreDirectoriesAreIgnoredByReadsAndRefusedByWrites) {
    for (const char* leftover : {"Key.pertmp", "Key.per"}) {
        SCOPED_TRACE(leftover);
        fs = std::make_shared<Fs>();
        store = NewStore();
        fs->PutDurable(Path("Key"), GzipCompress(kOld));
        // The journal is consulted only when a temporary file exists, so the case with a directory
        // in its place needs a real temporary file to get that far.
        if (std::string(leftover) == "Key.per") fs->PutDurable(Path("Key.pertmp"), kNewGz);
        fs->CreateDirectories(Path(leftover));
        // The main file still answers. A directory under one of these names is reported and left
        // alone, not taken for a leftover of a write.
        EXPECT_EQ(Read("Key"), kReadsOld);
        EXPECT_TRUE(logs.Has("is a directory; the store keeps only regular files there."));
        EXPECT_EQ(Write("Key", "new"), OperationResult(false, ""));
        EXPECT_TRUE(logs.Has("Write operation for key: Key failed. Error: cannot delete '/data/" +
                             std::string(leftover) + "': Is a directory"));
        // The refused write must not have touched the main file.
        EXPECT_EQ(Read("Key"), kReadsOld);
    }
}

TEST_F(OnDisk, ReadErrorsTellAnUnreachableFileFromAnUndecodableOne) {
    fs->PutDurable(Path("Corrupt"), "not gzip");
    fs->PutDurable(Path("Unreachable"), GzipCompress("fine"));
    fs->CreateDirectories(Path("Folder"));
    // Refuses only the read of the content. The file is still found, so the result has to be an
    // error and not a missing value.
    fs->SetHook([](const Fs::Call& call) {
        if (call.op == "ReadAll" && call.path == "/data/Unreachable")
            throw engine::platform::FileSystemError("cannot open '/data/Unreachable': Permission denied");
    });
    const OperationResult corrupt = Read("Corrupt");
    const OperationResult unreachable = Read("Unreachable");
    const OperationResult folder = Read("Folder");
    // The file could be read but is not gzip, so reading it again would give the same answer. An
    // Io error, in contrast, may go away, and the stored value may be intact.
    EXPECT_EQ(corrupt.Error, qmodules::persistent_storage::OperationError::Undecodable);
    EXPECT_EQ(unreachable, OperationResult(false, "cannot open '/data/Unreachable': Permission denied",
                                           qmodules::persistent_storage::OperationError::Io));
    EXPECT_EQ(folder, OperationResult(
                          false, "'/data/Folder' is a directory; the store keeps only regular files there.",
                          qmodules::persistent_storage::OperationError::Io));
    // The third outcome: no file, no message and no error kind other than the default.
    EXPECT_EQ(Read("Missing"), OperationResult(false, ""));
    EXPECT_EQ(Delete("Folder").Error, qmodules::persistent_storage::OperationError::Io);
}

TEST_F(OnDisk, WhatAKilledProcessLeftUnsyncedIsOnDiskBeforeTheNextOneAnswers) {
    struct Case {
        const char* name;
        std::function<void()> cutOff;  // an operation killed before its folder sync
        std::function<OperationResult()> next;
        OperationResult expected;
        OperationResult readAfterPowerLoss;
    };
    // The lambdas reach fs and store through the fixture when they are called, not when the table
    // is built. They therefore act on the objects that the loop below has created for the current
    // case.
    const Case cases[] = {
        {"a delete, then a read", [&] { EXPECT_FALSE(Delete("Key").IsCompleted); },
         [&] { return Read("Key"); }, OperationResult(false, ""), OperationResult(false, "")},
        {"a delete, then a delete", [&] { EXPECT_FALSE(Delete("Key").IsCompleted); },
         [&] { return Delete("Key"); }, OperationResult(true, ""), OperationResult(false, "")},
        {"a write, then a read", [&] { EXPECT_FALSE(Write("Key", kNew).IsCompleted); },
         [&] { return Read("Key"); }, kReadsNew, kReadsNew},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs = std::make_shared<Fs>();
        store = NewStore();
        ASSERT_TRUE(Write("Key", kOld).IsCompleted);
        // Armed only after the first write has been answered, so that the folder sync of the
        // operation under test is the one hit.
        CrashAt("FsyncDirectory", kFolder);
        c.cutOff();
        Restart(Fs::RebootKind::ProcessKill);
        EXPECT_EQ(c.next(), c.expected);  // from the page cache, which it first syncs
        // Had the answer been given without a sync, the power loss would take it back: the deleted
        // key would return with kOld, or kNew would fall back to it.
        Restart(Fs::RebootKind::PowerLoss);
        EXPECT_EQ(Read("Key"), c.readAfterPowerLoss);
    }
}

TEST_F(OnDisk, AProcessSyncsTheFolderOnceAndThenOnlyAfterChangingANameAValueDependsOn) {
    ASSERT_TRUE(Write("Key", kOld).IsCompleted);  // its folder sync counts
    std::uint64_t calls = fs->MutatingCallCount();
    EXPECT_EQ(Read("Key"), kReadsOld);
    EXPECT_EQ(Read("Missing"), OperationResult(false, ""));
    // The count includes folder syncs, so equality shows that neither the read of a value nor that
    // of a missing key synced again.
    EXPECT_EQ(fs->MutatingCallCount(), calls);
    Reopen();
    calls = fs->MutatingCallCount();
    EXPECT_EQ(Read("Key"), kReadsOld);
    // A new store cannot know whether the names it finds were synced by the process before it, so
    // its first read syncs the folder.
    EXPECT_EQ(fs->AppliedCalls().back(), "FsyncDirectory /data");
    EXPECT_EQ(Read("Key"), kReadsOld);
    // Two reads since the reopening have added one call, so the second one relied on the sync of
    // the first.
    EXPECT_EQ(fs->MutatingCallCount(), calls + 1);
}

TEST_F(OnDisk, APromotedTemporaryFileIsSyncedBeforeItsRename) {
    // A killed writer leaves a complete temporary file whose bytes are only in the page cache.
    ASSERT_TRUE(Write("Key", kOld).IsCompleted);
    CrashAt("Fsync", Path("Key.pertmp"));
    EXPECT_FALSE(Write("Key", kNew).IsCompleted);
    Restart(Fs::RebootKind::ProcessKill);
    EXPECT_EQ(Read("Key"), kReadsNew);
    // Had the read renamed the file without syncing its bytes, the name could survive this while
    // the content was lost, and neither value would be readable.
    Restart(Fs::RebootKind::PowerLoss);
    EXPECT_EQ(Read("Key"), kReadsNew);
}

TEST_F(OnDisk, WhatARecoveringReadDecidedSurvivesAPowerLoss) {
    struct Case {
        const char* name;
        std::string temp;
        OperationResult expected;
    };
    const Case cases[] = {{"discarded", kNewGz.substr(0, kNewGz.size() / 2), kReadsOld},
                          {"promoted", kNewGz, kReadsNew}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs = std::make_shared<Fs>();
        store = NewStore();
        fs->PutDurable(Path("Key"), GzipCompress(kOld));
        fs->PutDurable(Path("Key.pertmp"), c.temp);
        fs->PutDurable(Path("Key.per"), kContent);
        EXPECT_EQ(Read("Key"), c.expected);
        // The expected names differ by case, so they are taken from the first read: Key alone
        // after the discard, Key and Key.per after the promotion.
        const Names after = Files();
        Restart(Fs::RebootKind::PowerLoss);
        // Deletions must last as well. If the discarded temporary file came back, the next read
        // would have to decide about it again.
        EXPECT_EQ(Files(), after);
        EXPECT_EQ(Read("Key"), c.expected);
    }
}

TEST_F(OnDisk, ValuesAreBoundedOnTheWayInAndOut) {
    // 65536 bytes, counted on the uncompressed value. A value of exactly this size is still
    // accepted.
    const std::size_t limit = 64 * 1024;
    store->Dispose();
    store = std::make_unique<PersistentStorage>(fs, true, kFolder, limit);
    store->Initialize();
    const std::string atLimit(limit, 'v');
    EXPECT_EQ(Write("AtLimit", atLimit), OperationResult(true, ""));
    EXPECT_EQ(Read("AtLimit"), OperationResult(true, atLimit));

    // One byte over the limit. The result carries no message, so the reason is found only in the
    // log.
    EXPECT_EQ(Write("Beyond", atLimit + "v"), OperationResult(false, ""));
    EXPECT_TRUE(
        logs.Has("Write operation for key: Beyond failed. Error: The value takes 65537 bytes, more than "
                 "the store's limit of 65536 bytes."));
    EXPECT_EQ(Files(), (Names{"AtLimit"}));

    // A small file that would inflate far beyond the limit: refused as soon as it passes it.
    fs->PutDurable(Path("Bomb"), GzipCompress(std::string(8 * 1024 * 1024, '\0')));
    OperationResult bomb = Read("Bomb");
    EXPECT_EQ(bomb.Error, qmodules::persistent_storage::OperationError::Undecodable);
    EXPECT_EQ(bomb.Content, "gzip data inflates to more than 65536 bytes");
    // Bytes within the limit whose malformed sequences, replaced, would take the text beyond it.
    fs->PutDurable(Path("Malformed"), GzipCompress(std::string(limit / 2, '\xff')));
    OperationResult malformed = Read("Malformed");
    EXPECT_EQ(malformed.Error, qmodules::persistent_storage::OperationError::Undecodable);
    EXPECT_NE(malformed.Content.find("decodes to more than the store's limit of 65536 bytes"),
              std::string::npos)
        << malformed.Content;
    // A file larger than any value within the limit is refused before it is read.
    fs->PutDurable(Path("Huge"), std::string(200 * 1024, 'x'));
    std::atomic<bool> readHuge = false;
    fs->SetHook([&](const Fs::Call& call) {
        if (call.op == "ReadAll" && call.path == Path("Huge")) readHuge = true;
    });
    OperationResult huge = Read("Huge");
    EXPECT_EQ(huge.Error, qmodules::persistent_storage::OperationError::Undecodable);
    EXPECT_NE(huge.Content.find("is larger than any value within the store's limit of 65536 bytes"),
              std::string::npos)
        << huge.Content;
    EXPECT_FALSE(readHuge);
}

TEST_F(OnDisk, QueuedWritesToDistinctKeysShareOneFolderSyncAndAreAnsweredAfterIt) {
    // These writes already create the folder and make its name durable. Without them the batch
    // would also sync "/", and the count of one folder sync would not hold.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Write("K" + std::to_string(i), "old").IsCompleted);
    Unstarted();
    // The hook takes a logged success as the sign of an answer, so the successes of the writes
    // above must be gone first.
    logs.Clear();
    std::vector<std::string> events;
    std::mutex mutex;
    std::atomic<bool> answeredBeforeFolderSync = false;
    fs->SetHook([&](const Fs::Call& call) {
        if (!call.mutating) return;
        std::lock_guard lock(mutex);
        events.push_back(call.op + " " + call.path);
        // Runs as the folder sync is called. A success logged by then means that a write was
        // reported before its rename was durable.
        if (call.op == "FsyncDirectory" && logs.Has("completed successfully"))
            answeredBeforeFolderSync = true;
    });
    std::vector<engine::tasks::Task<OperationResult>> writes;
    for (int i = 0; i < 8; ++i) {
        // Queued while the store is not running, so all eight are waiting when Initialize starts
        // it and fall into one batch.
        writes.push_back(store->WriteAsync("K" + std::to_string(i), "new " + std::to_string(i),
                                           OperationPriority::Normal));
    }
    store->Initialize();
    for (auto& w : writes) EXPECT_EQ(Await(loop, w), OperationResult(true, ""));
    fs->SetHook(nullptr);
    // rfind with position 0 tests for a prefix, so a sync of any folder counts, not just one of
    // /data.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("FsyncDirectory", 0) == 0; }),
              1);
    const auto folderSync = std::find(events.begin(), events.end(), "FsyncDirectory /data");
    EXPECT_FALSE(answeredBeforeFolderSync);
    for (int i = 0; i < 8; ++i) {
        const std::string temp = Path("K" + std::to_string(i) + ".pertmp");
        // Positions in the event list stand for order in time. A sync that never happened gives
        // end(), which is not less than the rename, so the check below fails for a missing call as
        // well.
        auto sync = std::find(events.begin(), events.end(), "Fsync " + temp);
        auto rename = std::find(events.begin(), events.end(), "Replace " + temp);
        EXPECT_LT(sync, rename) << temp;        // each temporary file is on disk before its rename
        EXPECT_LT(rename, folderSync) << temp;  // and every rename is made durable by the one sync
        EXPECT_EQ(Read("K" + std::to_string(i)), OperationResult(true, "new " + std::to_string(i)));
    }
    EXPECT_EQ(Files().size(), 8u);
}

TEST_F(OnDisk, WritesOfARunAreOnlyAnsweredOnceTheirFolderSyncHeld) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Write("K" + std::to_string(i), "old").IsCompleted);
    Unstarted();
    // The writes and renames of the three files go through, and only the sync that would make them
    // durable fails.
    fs->SetHook([](const Fs::Call& call) {
        if (call.op == "FsyncDirectory") throw engine::platform::FileSystemError("I/O error");
    });
    std::vector<engine::tasks::Task<OperationResult>> writes;
    for (int i = 0; i < 3; ++i)
        writes.push_back(store->WriteAsync("K" + std::to_string(i), "new", OperationPriority::Normal));
    store->Initialize();
    // One failed sync fails every write that relied on it, even though the new values may already
    // be readable.
    for (auto& w : writes) EXPECT_EQ(Await(loop, w), OperationResult(false, ""));
    fs->SetHook(nullptr);
    EXPECT_TRUE(logs.Has("Write operation for key: K2 failed. Error: I/O error"));
}

TEST_F(OnDisk, ASecondWriteOfOneKeyInABatchStartsANewRun) {
    std::vector<std::string> syncs;
    std::mutex mutex;
    fs->SetHook([&](const Fs::Call& call) {
        std::lock_guard lock(mutex);
        if (call.op == "FsyncDirectory") syncs.push_back(call.path);
    });
    Unstarted();
    std::vector<engine::tasks::Task<OperationResult>> writes;
    writes.push_back(store->WriteAsync("A", "1", OperationPriority::Normal));
    writes.push_back(store->WriteAsync("B", "1", OperationPriority::Normal));
    // Both writes of A would use the same A.pertmp and A.per, so the second cannot share a run
    // with the first. B has its own files and can.
    writes.push_back(store->WriteAsync("A", "2", OperationPriority::Normal));
    store->Initialize();
    for (auto& w : writes) EXPECT_TRUE(Await(loop, w).IsCompleted);
    fs->SetHook(nullptr);
    EXPECT_EQ(Read("A"), OperationResult(true, "2"));
    EXPECT_EQ(Read("B"), OperationResult(true, "1"));
    // A1 and B1 as one run, A2 after them; the first write also made the folder durable.
    EXPECT_EQ(syncs, (Names{"/", "/data", "/data"}));
    EXPECT_EQ(Files(), (Names{"A", "B"}));
}
