#pragma once
// A running persistent store over the in-memory fault-injecting file system, with the frame loop
// its answers resume on: for fuzz targets of the records kept in the store, which must touch no
// real file and decide nothing by timing. The loop runs the deterministic clock, so each frame
// waits for the store's work in flight and Await needs no real time. Main thread only.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/platform/Gzip.h"
#include "engine/tasks/Task.h"
#include "engine/testing/TestLoop.h"
#include "persistent_storage/api/PersistentStorage.h"

namespace qmodules::persistent_storage::testing {

class StoreRig {
  public:
    static constexpr const char* Folder = "/data";

    explicit StoreRig(std::size_t maxValueBytes = PersistentStorage::DefaultMaxValueBytes)
        : fileSystem(std::make_shared<engine::platform::FaultInjectingFileSystem>()),
          store(std::make_shared<PersistentStorage>(fileSystem, false, Folder, maxValueBytes)) {
        store->Initialize();
    }
    ~StoreRig() { store->Dispose(); }
    StoreRig(const StoreRig&) = delete;
    StoreRig& operator=(const StoreRig&) = delete;

    // Leaves `value` under `key` as an earlier run of the store would have: one gzip member of its
    // bytes, durable, with no leftovers beside it.
    void PutValue(const std::string& key, std::string_view value) {
        fileSystem->PutDurable(store->GetFilePath(key), engine::platform::GzipCompress(value));
    }
    // A fuzz input as the stored file of `key`: bytes that begin like a gzip member are stored as
    // they stand (so that corrupt and truncated members are reached), any others as the text of one.
    void PutFuzzedValue(const std::string& key, std::string_view input) {
        if (input.substr(0, 2) == "\x1f\x8b") {
            fileSystem->PutDurable(store->GetFilePath(key), input);
        } else {
            PutValue(key, input);
        }
    }
    // The stored value of `key` as a read answers it.
    OperationResult Read(const std::string& key) {
        auto task = store->ReadAsync(key, OperationPriority::High);
        return Await(task);
    }

    // Runs frames until `task` is done, and gives its result; stops the process when it never is.
    template <class T>
    T Await(engine::tasks::Task<T>& task) {
        if (!loop.RunUntil([&] { return task.IsCompleted(); }, 100000)) {
            std::fprintf(stderr, "a task did not complete\n");
            std::abort();
        }
        return task.GetResult();
    }
    template <class T>
    T Await(engine::tasks::Task<T>&& task) {
        return Await(task);
    }

    // Declared first: the loop outlives the store, which answers through it.
    engine::testkit::TestLoop loop;
    std::shared_ptr<engine::platform::FaultInjectingFileSystem> fileSystem;
    std::shared_ptr<PersistentStorage> store;
};

}  // namespace qmodules::persistent_storage::testing
