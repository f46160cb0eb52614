#pragma once
// Shared pieces of the persistent-storage suites: a frame loop to pump continuations, a store over
// the in-memory fault-injecting file system, a thread-safe log recorder and a way to await a task.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/platform/Gzip.h"
#include "engine/tasks/Task.h"
#include "engine/testing/TestLoop.h"
#include "persistent_storage/api/PersistentStorage.h"
#include "value_logger/implementation/LoggerManager.h"

namespace storage_test {

using engine::platform::FaultInjectingFileSystem;
using qmodules::persistent_storage::OperationPriority;
using qmodules::persistent_storage::OperationResult;
using qmodules::persistent_storage::PersistentStorage;
using Names = std::vector<std::string>;

inline const std::string kFolder = "/data";

// Records the messages of the PersistentStorage logger (the text after its name), from any thread.
class LogRecorder {
  public:
    LogRecorder() {
        qmodules::value_logger::LoggerManager::SetEntryObserver(
            [this](qmodules::value_logger::LogLevel, const qmodules::value_logger::LogEntry& entry) {
                static const std::string kMarker = " - PersistentStorage - ";
                auto at = entry.Log.find(kMarker);
                if (at == std::string::npos) return;
                std::lock_guard lock(_mutex);
                _messages.push_back(entry.Log.substr(at + kMarker.size()));
            });
    }
    ~LogRecorder() { qmodules::value_logger::LoggerManager::SetEntryObserver(nullptr); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    Names Messages() const {
        std::lock_guard lock(_mutex);
        return _messages;
    }
    bool Has(const std::string& fragment) const {
        std::lock_guard lock(_mutex);
        for (const auto& m : _messages) {
            if (m.find(fragment) != std::string::npos) return true;
        }
        return false;
    }
    void Clear() {
        std::lock_guard lock(_mutex);
        _messages.clear();
    }

  private:
    mutable std::mutex _mutex;
    Names _messages;
};

// Pumps frames until `done` holds (the flush thread needs real time, so frames are spaced a little).
template <class Done>
bool PumpUntil(engine::testkit::TestLoop& loop, Done done,
               std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        loop.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

template <class T>
T Await(engine::testkit::TestLoop& loop, engine::tasks::Task<T>& task) {
    if (!PumpUntil(loop, [&] { return task.IsCompleted(); })) {
        ADD_FAILURE() << "the task did not complete";
        throw std::runtime_error("the task did not complete");
    }
    return task.GetResult();
}
template <class T>
T Await(engine::testkit::TestLoop& loop, engine::tasks::Task<T>&& task) {
    return Await(loop, task);
}

// A fixture with a loop, an in-memory file system and a started store over kFolder.
class StorageFixture : public ::testing::Test {
  protected:
    void SetUp() override { store = NewStore(); }
    void TearDown() override {
        if (store) store->Dispose();
    }

    std::unique_ptr<PersistentStorage> NewStore() {
        auto s = std::make_unique<PersistentStorage>(fs, true, kFolder);
        s->Initialize();
        return s;
    }
    // Replaces the store with a fresh one over the same files (as a new process would).
    void Reopen() {
        store->Dispose();
        store = NewStore();
    }

    // Stops the store first (so that nothing it still does lands after the "crash"), restarts the
    // machine and opens a fresh store.
    void Restart(FaultInjectingFileSystem::RebootKind kind) {
        store->Dispose();
        fs->Reboot(kind);
        store = NewStore();
    }

    // Stops the world at the nth mutating call `op` of `path` from now (the hook sees each call
    // before it counts, and steps aside once it has armed the crash).
    void CrashAt(const std::string& op, const std::string& path, int nth = 1) {
        // The file system calls a copy of its hook: the count lives outside it.
        auto left = std::make_shared<std::atomic<int>>(nth);
        fs->SetHook([fs = fs.get(), op, path, left](const FaultInjectingFileSystem::Call& call) {
            if (!call.mutating || call.op != op || call.path != path || --*left > 0) return;
            fs->InjectFault(1, FaultInjectingFileSystem::FaultKind::Crash);
            fs->SetHook(nullptr);
        });
    }
    // Refuses every call `op` of `path` with `reason`, as a disk that went read-only refuses changes.
    void Refuse(const std::string& op, const std::string& path, const std::string& reason) {
        fs->SetHook([op, path, reason](const FaultInjectingFileSystem::Call& call) {
            if (call.op == op && call.path == path) throw engine::platform::FileSystemError(reason);
        });
    }

    OperationResult Write(const std::string& key, const std::string& value,
                          OperationPriority priority = OperationPriority::Normal) {
        return Await(loop, store->WriteAsync(key, value, priority));
    }
    OperationResult Read(const std::string& key, OperationPriority priority = OperationPriority::High) {
        return Await(loop, store->ReadAsync(key, priority));
    }
    OperationResult Delete(const std::string& key, OperationPriority priority = OperationPriority::High) {
        return Await(loop, store->DeleteAsync(key, priority));
    }
    // Lines written after an operation's result was delivered need a moment.
    bool WaitForLog(const std::string& fragment) {
        return PumpUntil(loop, [&] { return logs.Has(fragment); });
    }
    Names Files() const { return fs->List(kFolder); }
    std::string Path(const std::string& name) const { return kFolder + "/" + name; }

    // Declared first: the store must go before the loop's scheduler.
    engine::testkit::TestLoop loop;
    std::shared_ptr<FaultInjectingFileSystem> fs = std::make_shared<FaultInjectingFileSystem>();
    LogRecorder logs;
    std::unique_ptr<PersistentStorage> store;
};

}  // namespace storage_test
