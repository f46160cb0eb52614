#include "app_analytics/AppAnalyticsClient.h"

#include "engine/tasks/CompletionSource.h"
#include "engine/tasks/Scheduler.h"

namespace sdk::app_analytics {

using nlohmann::ordered_json;

std::string_view EnumName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return {};
}

AppAnalyticsClient::AppAnalyticsClient() : _recorder(ServiceName) {}

AppAnalyticsClient::AppAnalyticsClient(std::shared_ptr<engine::platform::IFileSystem> fileSystem,
                                       std::string dataFolder)
    : _recorder(ServiceName, std::move(fileSystem), std::move(dataFolder)) {}

AppAnalyticsClient::~AppAnalyticsClient() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(_mutex);
        workers.swap(_workers);
    }
    for (auto& worker : workers) worker.join();
}

engine::tasks::Task<DependencyStatus> AppAnalyticsClient::CheckAndFixDependenciesAsync() {
    _recorder.Record("checkAndFixDependencies");
    engine::tasks::CompletionSource<DependencyStatus> source;
    {
        std::lock_guard lock(_mutex);
        const DependencyStatus status = _scriptedStatus;
        const auto delay = _scriptedDelay;
        // The frame loop on the fixed-step clock waits for this work, so a run stays deterministic.
        engine::tasks::ExternalWork work;
        _workers.emplace_back([this, source, work, status, delay]() mutable {
            if (delay.count() > 0) std::this_thread::sleep_for(delay);
            {
                std::lock_guard lock(_mutex);
                _available = status == DependencyStatus::Available;
                _lastCheckThread = std::this_thread::get_id();
            }
            try {
                _recorder.Record("dependencyStatus", {{"status", EnumName(status)}});
            } catch (...) {  // a scripted failure of the report itself changes nothing here
            }
            source.TrySetResult(status);
        });
    }
    auto result = source.GetTask();
    DependencyStatus status = co_await result;
    co_return status;
}

void AppAnalyticsClient::SetAnalyticsCollectionEnabled(bool enabled) {
    _recorder.Record("setAnalyticsCollectionEnabled", {{"enabled", enabled}});
}

void AppAnalyticsClient::SetUserId(const std::string& userId) {
    _recorder.Record("setUserId", {{"userId", userId}}, {"userId"});
}

void AppAnalyticsClient::Log(const std::string& name, ordered_json parameters, bool withParameters) {
    bool available = false;
    {
        std::lock_guard lock(_mutex);
        available = _available;
    }
    ordered_json args = {{"name", name}};
    if (withParameters) args["parameters"] = std::move(parameters);
    if (!available) args["dropped"] = "dependencies not available";
    _recorder.Record("logEvent", std::move(args));
}

void AppAnalyticsClient::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    ordered_json list = ordered_json::array();
    for (const auto& parameter : parameters) {
        ordered_json entry = {{"name", parameter.Name()}};
        std::visit(
            [&](const auto& value) {
                using V = std::decay_t<decltype(value)>;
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

}  // namespace sdk::app_analytics
