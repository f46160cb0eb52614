/*
 * Records analytics calls and plays back a scripted dependency check. The check's job on the
 * worker sets the availability flag, which Log reads later to mark events as dropped. Public calls
 * pass through Record, where a scripted failure can stop them. The mutex guards the flag, the
 * script and the thread ids, and it is not held while a call is recorded.
 */
#include "sdk/app_analytics/AppAnalyticsClient.h"

#include "engine/tasks/CompletionSource.h"
#include "engine/tasks/Scheduler.h"

namespace sdk::app_analytics {

using nlohmann::ordered_json;

AppAnalyticsClient::AppAnalyticsClient() = default;

AppAnalyticsClient::AppAnalyticsClient(std::shared_ptr<engine::platform::IFileSystem> fileSystem,
                                       std::string dataFolder)
    : _recorder(std::move(fileSystem), recording::CallRecorder::OutboxPath(dataFolder, ServiceName)) {}

AppAnalyticsClient::~AppAnalyticsClient() = default;

// The failure test comes first, so a call scripted to fail throws before it is recorded and before
// its caller's remaining steps run.
void AppAnalyticsClient::Record(const std::string& call, ordered_json args,
                                const std::vector<std::string>& secrets) {
    _failures.ThrowIfScripted(call);
    _recorder.Record(call, std::move(args), secrets);
}

engine::tasks::Task<DependencyStatus> AppAnalyticsClient::CheckAndFixDependenciesAsync() {
    Record("checkAndFixDependencies", ordered_json::object());
    engine::tasks::CompletionSource<DependencyStatus> source;
    DependencyStatus status;
    std::chrono::milliseconds delay;
    {
        // The script is copied when the check starts, so a later ScriptDependencyCheck affects
        // later checks but not one already posted.
        std::lock_guard lock(_mutex);
        status = _scriptedStatus;
        delay = _scriptedDelay;
    }
    // The frame loop on the fixed-step clock waits for this work, so a run stays deterministic;
    // the job alone holds it, so that it ends once the result is posted.
    _worker.Post(
        [this, source, work = engine::tasks::ExternalWork(), status]() mutable {
            {
                std::lock_guard lock(_mutex);
                // The latest check to report decides: any status but Available makes later events
                // count as dropped again, even after an earlier success.
                _available = status == DependencyStatus::Available;
                _lastCheckThread = std::this_thread::get_id();
            }
            _recorder.Record("dependencyStatus", {{"status", EnumName(status)}});
            // The result is set last, so whoever it resumes already finds the availability updated
            // and the status recorded.
            source.TrySetResult(status);
        },
        delay);
    auto result = source.GetTask();
    const DependencyStatus reported = co_await result;
    co_return reported;
}

void AppAnalyticsClient::SetAnalyticsCollectionEnabled(bool enabled) {
    Record("setAnalyticsCollectionEnabled", {{"enabled", enabled}});
    // Not reached when Record throws, so a scripted failure leaves the thread id of the previous
    // configuration call.
    std::lock_guard lock(_mutex);
    _lastConfigurationThread = std::this_thread::get_id();
}

void AppAnalyticsClient::SetUserId(const std::string& userId) {
    Record("setUserId", {{"userId", userId}}, {"userId"});
    std::lock_guard lock(_mutex);
    _lastConfigurationThread = std::this_thread::get_id();
}

void AppAnalyticsClient::Log(const std::string& name, ordered_json parameters, bool withParameters) {
    bool available = false;
    {
        std::lock_guard lock(_mutex);
        available = _available;
    }
    ordered_json args = {{"name", name}};
    // An empty parameter list is recorded as an empty array, while an event logged without
    // parameters has no such key, which keeps the two overloads apart in the record.
    if (withParameters) args["parameters"] = std::move(parameters);
    // A dropped event still leaves an entry, with the reason added to it, and the caller gets no
    // error.
    if (!available) args["dropped"] = "dependencies not available";
    Record("logEvent", std::move(args));
}

void AppAnalyticsClient::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    ordered_json list = ordered_json::array();
    for (const auto& parameter : parameters) {
        ordered_json entry = {{"name", parameter.Name()}};
        std::visit(
            [&](const auto& value) {
                using V = std::decay_t<decltype(value)>;
                // The key tells which type the variant holds: a parameter "level" with the integer
                // 3 becomes {"name": "level", "long": 3}, while 2.5 would go under "double".
                entry[std::is_same_v<V, std::string> ? "string"
                      : std::is_same_v<V, double>    ? "double"
                                                     : "long"] = value;
            },
            parameter.GetValue());
        list.push_back(std::move(entry));
    }
    Log(name, std::move(list), true);
}

void AppAnalyticsClient::LogEvent(const std::string& name) {
    Log(name, nullptr, false);
}

void AppAnalyticsClient::ScriptDependencyCheck(DependencyStatus status, std::chrono::milliseconds delay) {
    std::lock_guard lock(_mutex);
    _scriptedStatus = status;
    _scriptedDelay = delay;
}

std::thread::id AppAnalyticsClient::LastCheckThread() const {
    std::lock_guard lock(_mutex);
    return _lastCheckThread;
}

std::thread::id AppAnalyticsClient::LastConfigurationThread() const {
    std::lock_guard lock(_mutex);
    return _lastConfigurationThread;
}

}  // namespace sdk::app_analytics
