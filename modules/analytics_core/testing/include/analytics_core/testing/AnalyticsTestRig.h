#pragma once
// Shared pieces of the analytics tests: a log capture, a recording proxy and a rig with the frame
// loop, a fault-injecting file system, a running persistent store and a flow tracker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analytics_core/api/AnalyticsService.h"
#include "application_flow_tracker/api/FlowTrackerFactory.h"
#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/platform/Gzip.h"
#include "engine/testing/TestLoop.h"
#include "persistent_storage/api/PersistentStorage.h"
#include "value_logger/implementation/LoggerManager.h"

namespace analyticstest {

using qmodules::value_logger::LogLevel;

// Every entry of the module loggers while alive, as "<LEVEL> <Context>: <message>". `onLine`, when
// given, sees each line as it is logged, on the logging thread.
class LogCapture {
  public:
    explicit LogCapture(std::function<void(const std::string&)> onLine = nullptr)
        : _onLine(std::move(onLine)) {
        qmodules::value_logger::LoggerManager::SetEntryObserver(
            [this](LogLevel level, const qmodules::value_logger::LogEntry& e) {
                const std::string marker = e.Context + " - ";
                auto at = e.Log.find(marker);
                std::string message = at == std::string::npos ? e.Log : e.Log.substr(at + marker.size());
                std::string line =
                    std::string(qmodules::value_logger::EnumName(level)) + " " + e.Context + ": " + message;
                {
                    std::lock_guard lock(_mutex);
                    _lines.push_back(line);
                }
                if (_onLine) _onLine(line);
            });
    }
    ~LogCapture() { qmodules::value_logger::LoggerManager::SetEntryObserver(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    // Lines that contain `fragment`.
    int Count(const std::string& fragment) const {
        int n = 0;
        for (const auto& line : Lines()) n += line.find(fragment) != std::string::npos;
        return n;
    }
    bool Has(const std::string& fragment) const { return Count(fragment) > 0; }
    void Clear() {
        std::lock_guard lock(_mutex);
        _lines.clear();
    }

  private:
    std::function<void(const std::string&)> _onLine;
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};

// A proxy that writes "<name>(k=v, ...)" for each event it receives, or throws when told to.
class RecordingProxy final : public qmodules::analytics_core::IAnalyticsProxy {
  public:
    explicit RecordingProxy(qmodules::analytics_core::ConsumerType key) : _key(key) {}

    qmodules::analytics_core::ConsumerType GetConsumerType() const override { return _key; }
    void TrackEvent(const qmodules::analytics_core::ProxyAnalyticsEventData& eventData) override {
        if (throws) throw std::runtime_error("backend down");
        received.push_back(
            eventData.EventName() + "(" +
            qmodules::analytics_core::AnalyticsService::FormatParameters(eventData.Parameters()) + ")");
        if (onTrack) onTrack(eventData);
    }
    void Dispose() override { disposed = true; }

    std::vector<std::string> received;
    std::function<void(const qmodules::analytics_core::ProxyAnalyticsEventData&)> onTrack;
    bool throws = false;
    bool disposed = false;

  private:
    qmodules::analytics_core::ConsumerType _key;
};

// The frame loop, a running store over an in-memory file system and a flow tracker.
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

    bool Pump(const std::function<bool()>& done) { return loop.PumpUntil(done); }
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
    std::string Stored(const std::string& key) {
        return engine::platform::GzipDecompress(fs->ReadAll(Path(key)));
    }
    void Put(const std::string& key, const std::string& text) {
        auto write = store->WriteAsync(key, text, qmodules::persistent_storage::OperationPriority::High);
        Await(write);
        ASSERT_TRUE(write.GetResult().IsCompleted);
    }

    engine::testkit::TestLoop loop;
    std::shared_ptr<engine::platform::FaultInjectingFileSystem> fs;
    std::shared_ptr<qmodules::persistent_storage::PersistentStorage> store;
    std::shared_ptr<qmodules::application_flow_tracker::FlowTracker> flowTracker;
};

// Holds the flush thread inside the first call `op` on a path that contains `fragment`, until
// opened. Frames do not wait for the held operation meanwhile. Going away, it lets the call go and
// removes its hook; declare it after the rig.
class StoreGate {
  public:
    ~StoreGate() {
        Open();
        if (_fs) _fs->SetHook(nullptr);
    }
    void Arm(StoreRig& rig, std::string op, std::string fragment) {
        rig.loop.GetScheduler().SetWaitsForExternalWork(false);
        _fs = rig.fs;
        _fs->SetHook([this, op = std::move(op), fragment = std::move(fragment)](
                         const engine::platform::FaultInjectingFileSystem::Call& call) {
            if (call.op != op || call.path.find(fragment) == std::string::npos) return;
            std::unique_lock lock(_mutex);
            if (_passed) return;
            _reached = true;
            _changed.notify_all();
            _changed.wait(lock, [this] { return _open; });
            _passed = true;
        });
    }
    bool Reached() {
        std::lock_guard lock(_mutex);
        return _reached;
    }
    void Open() {
        std::lock_guard lock(_mutex);
        _open = true;
        _changed.notify_all();
    }

  private:
    std::shared_ptr<engine::platform::FaultInjectingFileSystem> _fs;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _reached = false;
    bool _open = false;
    bool _passed = false;
};

}  // namespace analyticstest
