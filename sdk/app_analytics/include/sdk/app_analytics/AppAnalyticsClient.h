#pragma once
// AppAnalyticsClient: the local stand-in for the app-analytics client library (IAppAnalyticsClient).
// Nothing goes on the network: every call is recorded (sdk/recording/CallRecorder.h; the outbox
// file is "sdk_outbox/app_analytics.jsonl" in the data folder). The user id appears in the outbox
// only by a short prefix. Any call can be scripted to fail (Failures()).
//
// As in the real library, the platform-dependency check runs on a worker thread of the library and
// reports from there; the task it returns resumes its awaiter on the main thread's frame loop. Its
// outcome and delay are scriptable. Until the check has reported Available the library is not
// configured, and events logged meanwhile are recorded as dropped.
//
// Configuration and events are called on the main thread; the client itself is safe from any thread.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "engine/platform/FileSystem.h"
#include "engine/tasks/Task.h"
#include "sdk/app_analytics/IAppAnalyticsClient.h"
#include "sdk/recording/CallRecorder.h"
#include "sdk/recording/CallbackWorker.h"
#include "sdk/recording/ScriptedFailures.h"

namespace sdk::app_analytics {

class AppAnalyticsClient final : public IAppAnalyticsClient {
  public:
    static constexpr const char* ServiceName = "app_analytics";

    // Records in memory only.
    AppAnalyticsClient();
    // Also writes the outbox under `dataFolder` through `fileSystem`.
    AppAnalyticsClient(std::shared_ptr<engine::platform::IFileSystem> fileSystem, std::string dataFolder);
    // Stops the library's worker; a check not yet reported never completes.
    ~AppAnalyticsClient();
    AppAnalyticsClient(const AppAnalyticsClient&) = delete;
    AppAnalyticsClient& operator=(const AppAnalyticsClient&) = delete;

    // Checks and fixes the platform dependencies on a worker thread. Needs the frame loop running.
    engine::tasks::Task<DependencyStatus> CheckAndFixDependenciesAsync() override;

    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void SetUserId(const std::string& userId) override;
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override;
    void LogEvent(const std::string& name) override;

    // Test side.
    // Callback delays follow the frame loop's clock (see CallbackWorker): a run on the fixed clock
    // answers in the same frames every time.
    void FollowGameClock(bool follows) { _worker.SetFollowsGameClock(follows); }
    recording::CallRecorder& Recorder() { return _recorder; }
    recording::ScriptedFailures& Failures() { return _failures; }
    // What the next dependency checks report, after how long.
    void ScriptDependencyCheck(DependencyStatus status,
                               std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // The thread on which the last dependency check reported, and the one of the last
    // configuration call (collection switch or user id).
    std::thread::id LastCheckThread() const;
    std::thread::id LastConfigurationThread() const;

  private:
    void Record(const std::string& call, nlohmann::ordered_json args,
                const std::vector<std::string>& secrets = {});
    void Log(const std::string& name, nlohmann::ordered_json parameters, bool withParameters);

    recording::CallRecorder _recorder;
    recording::ScriptedFailures _failures{ServiceName};
    mutable std::mutex _mutex;
    DependencyStatus _scriptedStatus = DependencyStatus::Available;
    std::chrono::milliseconds _scriptedDelay{0};
    bool _available = false;
    std::thread::id _lastCheckThread;
    std::thread::id _lastConfigurationThread;
    recording::CallbackWorker _worker;  // last: stops before the rest goes away
};

// Installs a stand-in as the library's default client while alive (tests and the game's composition).
using ScopedDefaultClient = DefaultClient::Scoped<AppAnalyticsClient>;

}  // namespace sdk::app_analytics
