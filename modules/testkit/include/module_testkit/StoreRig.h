#pragma once
// The frame loop, a running persistent store over an in-memory fault-injecting file system (or a
// given one, shared between "launches") and a flow tracker. Pump and Await run frames, spaced a
// little, until the store's thread has answered.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "application_flow_tracker/api/FlowTrackerFactory.h"
#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/platform/Gzip.h"
#include "engine/tasks/Task.h"
#include "engine/testing/TestLoop.h"
#include "persistent_storage/api/PersistentStorage.h"

namespace module_testkit {

class StoreRig {
  public:
    static constexpr const char* Folder = "/data";

    explicit StoreRig(std::shared_ptr<engine::platform::FaultInjectingFileSystem> fileSystem = nullptr)
        : fs(fileSystem ? std::move(fileSystem)
                        : std::make_shared<engine::platform::FaultInjectingFileSystem>()),
          store(std::make_shared<qmodules::persistent_storage::PersistentStorage>(fs, true, Folder)),
          flowTracker(qmodules::application_flow_tracker::FlowTrackerFactory::Create(false)) {
        store->Initialize();
    }
    ~StoreRig() { store->Dispose(); }
    StoreRig(const StoreRig&) = delete;
    StoreRig& operator=(const StoreRig&) = delete;

    template <class Done>
    bool Pump(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            loop.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return true;
    }
    template <class T>
    void Await(engine::tasks::Task<T>& task) {
        ASSERT_TRUE(Pump([&] { return task.IsCompleted(); })) << "timed out";
    }
    // Waits for every operation queued so far: a Low read runs after them.
    void Flush() {
        auto barrier = store->ReadAsync("Barrier", qmodules::persistent_storage::OperationPriority::Low);
        Await(barrier);
    }
    std::string Path(const std::string& key) const { return std::string(Folder) + "/" + key; }
    bool Has(const std::string& key) { return fs->Exists(Path(key)); }
    // The stored value of a key, decompressed.
    std::string Stored(const std::string& key) {
        return engine::platform::GzipDecompress(fs->ReadAll(Path(key)));
    }
    void Put(const std::string& key, const std::string& text) {
        auto write = store->WriteAsync(key, text, qmodules::persistent_storage::OperationPriority::High);
        Await(write);
        ASSERT_TRUE(write.GetResult().IsCompleted);
    }
    // The application pauses (true) or resumes (false): the flow tracker's fan-out, awaited.
    void Pause(bool paused = true) {
        auto fanOut = flowTracker->HandlePauseInterruption(paused);
        Await(fanOut);
    }

    // Declared first: the store must go before the loop's scheduler.
    engine::testkit::TestLoop loop;
    std::shared_ptr<engine::platform::FaultInjectingFileSystem> fs;
    std::shared_ptr<qmodules::persistent_storage::PersistentStorage> store;
    std::shared_ptr<qmodules::application_flow_tracker::FlowTracker> flowTracker;
};

}  // namespace module_testkit
