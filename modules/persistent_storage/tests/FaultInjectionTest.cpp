// Every mutating file-system call of a write, a recovering read and a delete, made to fail or to stop
// the world: afterwards the key holds a whole value (the old or the new one, never a mix and never
// one that was deleted), and nothing left behind disturbs later operations.
#include <optional>

#include "StorageTestSupport.h"

using namespace storage_test;
using Fs = FaultInjectingFileSystem;

namespace {

struct Mode {
    const char* name;
    Fs::FaultKind kind;
    Fs::RebootKind reboot;  // after a crash
};

const Mode kModes[] = {
    {"fail", Fs::FaultKind::Fail, Fs::RebootKind::ProcessKill},
    {"crash, process killed", Fs::FaultKind::Crash, Fs::RebootKind::ProcessKill},
    {"crash, power lost", Fs::FaultKind::Crash, Fs::RebootKind::PowerLoss},
    {"torn crash, process killed", Fs::FaultKind::TornCrash, Fs::RebootKind::ProcessKill},
    {"torn crash, power lost", Fs::FaultKind::TornCrash, Fs::RebootKind::PowerLoss},
};

const std::string kOld = "old: " + std::string(3000, 'o');
const std::string kNew = "new: " + std::string(5000, 'n') + "\xE2\x82\xAC";

class FaultInjection : public StorageFixture {
  protected:
    // Runs `operation` with the n-th mutating call faulted; then restarts like a machine would.
    // Returns false once n is past the operation's last call (it then ran without a fault).
    template <class Operation>
    bool RunWithFault(const Mode& mode, std::uint64_t n, Operation operation) {
        fs->InjectFault(n, mode.kind);
        const std::uint64_t before = fs->MutatingCallCount();
        operation();
        const bool hit = fs->MutatingCallCount() - before >= n;
        fs->InjectFault(0, mode.kind);  // disarm when it was not reached
        if (mode.kind != Fs::FaultKind::Fail) {
            Restart(mode.reboot);
        } else {
            Reopen();
        }
        return hit;
    }

    // A later write and read work and leave only the main file.
    void ExpectKeyWorks() {
        EXPECT_EQ(Write("Key", "third"), OperationResult(true, ""));
        EXPECT_EQ(Read("Key"), OperationResult(true, "third"));
        EXPECT_EQ(Files(), (Names{"Key"}));
    }

    // A new machine whose key holds kOld, and a fresh store (whose first write creates the folder).
    void Prepare() {
        fs = std::make_shared<Fs>();
        store = NewStore();
        ASSERT_EQ(Write("Key", kOld), OperationResult(true, ""));
        Reopen();
    }

    // As Prepare, then a write of kNew stopped at its rename (its 7th call): a complete temp file
    // and its journal are left, synced so that a power loss keeps them too.
    void PrepareInterruptedWrite() {
        Prepare();
        fs->InjectFault(7, Fs::FaultKind::Crash);
        EXPECT_FALSE(Write("Key", kNew).IsCompleted);
        Restart(Fs::RebootKind::ProcessKill);
        fs->FsyncDirectory(kFolder);
        fs->Fsync(Path("Key.per"));
        ASSERT_EQ(Files(), (Names{"Key", "Key.per", "Key.pertmp"}));
    }
};

}  // namespace

TEST_F(FaultInjection, Hello) {
    Prepare();
    fs->InjectFault(2, Fs::FaultKind::Fail);  // the first journal line
    EXPECT_EQ(Write("Key", kNew), OperationResult(false, ""));
    EXPECT_EQ(Read("Key"), OperationResult(true, kOld));
}

TEST_F(FaultInjection, AWriteFaultedAtAnyCallLeavesTheOldOrTheNewValueWhole) {
    for (const Mode& mode : kModes) {
        for (std::uint64_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(mode.name) + ", call " + std::to_string(n));
            Prepare();
            std::optional<OperationResult> written;
            bool hit = RunWithFault(mode, n, [&] { written = Write("Key", kNew); });
            OperationResult read = Read("Key");
            EXPECT_TRUE(read == OperationResult(true, kOld) || read == OperationResult(true, kNew))
                << read.Content.substr(0, 40);
            // A write that reported success is never lost, not even by a power loss.
            if (written->IsCompleted) {
                EXPECT_EQ(read, OperationResult(true, kNew));
            }
            ExpectKeyWorks();
            if (!hit) {
                EXPECT_GE(n, 8u);  // the fault went past the whole write
                EXPECT_TRUE(written->IsCompleted);
                break;
            }
        }
    }
}

TEST_F(FaultInjection, ARunOfQueuedWritesFaultedAtAnyCallKeepsEveryKeyWholeAndEverySuccess) {
    const std::vector<std::string> keys = {"A", "B", "C"};
    for (const Mode& mode : kModes) {
        for (std::uint64_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(mode.name) + ", call " + std::to_string(n));
            fs = std::make_shared<Fs>();
            store = NewStore();
            for (const auto& key : keys) ASSERT_TRUE(Write(key, kOld).IsCompleted);
            // Queued before the store starts: one batch, one run.
            store->Dispose();
            store = std::make_unique<PersistentStorage>(fs, true, kFolder);
            std::vector<engine::tasks::Task<OperationResult>> writes;
            for (const auto& key : keys)
                writes.push_back(store->WriteAsync(key, kNew + key, OperationPriority::Normal));
            std::vector<bool> succeeded;
            bool hit = RunWithFault(mode, n, [&] {
                store->Initialize();
                for (auto& w : writes) succeeded.push_back(Await(loop, w).IsCompleted);
            });
            for (std::size_t i = 0; i < keys.size(); ++i) {
                OperationResult read = Read(keys[i]);
                if (succeeded[i]) {
                    EXPECT_EQ(read, OperationResult(true, kNew + keys[i])) << keys[i];
                } else {
                    EXPECT_TRUE(read == OperationResult(true, kOld) ||
                                read == OperationResult(true, kNew + keys[i]))
                        << keys[i] << ": " << read.Content.substr(0, 40);
                }
            }
            if (!hit) {
                EXPECT_EQ(succeeded, std::vector<bool>(keys.size(), true));
                break;
            }
        }
    }
}

TEST_F(FaultInjection, ARecoveringReadFaultedAtAnyCallStillRecovers) {
    for (const Mode& mode : kModes) {
        for (std::uint64_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(mode.name) + ", call " + std::to_string(n));
            PrepareInterruptedWrite();

            bool hit = RunWithFault(mode, n, [&] { Read("Key"); });
            OperationResult read = Read("Key");
            EXPECT_TRUE(read == OperationResult(true, kOld) || read == OperationResult(true, kNew))
                << read.Content.substr(0, 40);
            ExpectKeyWorks();
            if (!hit) break;
        }
    }
}

TEST_F(FaultInjection, ADeleteFaultedAtAnyCallNeverBringsADeletedValueBack) {
    for (const Mode& mode : kModes) {
        for (std::uint64_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(mode.name) + ", call " + std::to_string(n));
            PrepareInterruptedWrite();

            std::optional<OperationResult> deleted;
            bool hit = RunWithFault(mode, n, [&] { deleted = Delete("Key"); });
            OperationResult read = Read("Key");
            if (deleted->IsCompleted) {
                EXPECT_EQ(read, OperationResult(false, ""));
                EXPECT_TRUE(Files().empty());
            } else {
                EXPECT_TRUE(read == OperationResult(false, "") || read == OperationResult(true, kOld) ||
                            read == OperationResult(true, kNew))
                    << read.Content.substr(0, 40);
            }
            ExpectKeyWorks();
            if (!hit) break;
        }
    }
}
