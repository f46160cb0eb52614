/*
 * Passes analytics events to the app-analytics library's default client, after an asynchronous
 * start that can resume on the library's own thread. InitializeAsync and TrackEvent each fetch the
 * client themselves and share no readiness flag, so an event tracked without a successful start
 * still goes to the library. Parameters are collected in a pooled list, which is returned on the
 * normal and on the failing path.
 */
#include "app_analytics_proxy/api/AppAnalyticsProxy.h"

#include <stdexcept>
#include <type_traits>
#include <variant>

#include "engine/core/MainThread.h"
#include "engine/tasks/Awaiters.h"

namespace qmodules::app_analytics_proxy {

using sdk::app_analytics::DependencyStatus;
using sdk::app_analytics::Parameter;

AppAnalyticsProxy::AppAnalyticsProxy(
    AppAnalyticsConfiguration configuration,
    std::shared_ptr<installation_token::InstallationTokenProvider> installationToken)
    : _configuration(configuration),
      _installationToken(std::move(installationToken)),
      _logger(value_logger::Logger::GetLogger<AppAnalyticsProxy>(_configuration.IsLoggingEnabled())) {
    // Tests the member, since the constructor's argument has already been moved from.
    if (!_installationToken)
        throw std::invalid_argument("AppAnalyticsProxy needs an InstallationTokenProvider");
}

engine::tasks::Task<void> AppAnalyticsProxy::InitializeAsync() {
    // Read before the client is touched, so a missing token faults the task with no call made to
    // the library. The local string lives in the coroutine and stays valid across both waits.
    const std::string userId = _installationToken->GetToken().Token();
    auto client = sdk::app_analytics::RequireDefaultClient();
    auto check = client->CheckAndFixDependenciesAsync();
    const DependencyStatus status = co_await check;
    // The library reports from its own thread; the library is configured from the main thread only.
    co_await engine::tasks::SwitchToMainThread{};
    if (status != DependencyStatus::Available) {
        _logger.LogError("Could not resolve app-analytics dependencies: {0}", status);
        co_return;
    }
    client->SetAnalyticsCollectionEnabled(_configuration.IsAnalyticsCollectionEnabled());
    client->SetUserId(userId);
    _logger.LogInfo("AppAnalytics Proxy initialized successfully");
}

void AppAnalyticsProxy::TrackEvent(const analytics_core::ProxyAnalyticsEventData& eventData) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto client = sdk::app_analytics::RequireDefaultClient();
    const auto& parameters = eventData.Parameters();
    // More than a shortcut: an event whose parameters are all null is not empty here and is logged
    // with an empty list instead.
    if (parameters.empty()) {
        client->LogEvent(eventData.EventName());
        return;
    }
    auto list = ParameterListPool::Get();
    try {
        for (const auto& parameter : parameters) {
            std::visit(
                [&](const auto& value) {
                    using V = std::decay_t<decltype(value)>;
                    // The comparison is by exact type, so a bool or a 32-bit integer cannot slip
                    // in through an implicit conversion; each has its own branch below.
                    if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::int64_t> ||
                                  std::is_same_v<V, double>) {
                        list->emplace_back(parameter.Key, value);
                    } else if constexpr (std::is_same_v<V, std::int32_t>) {
                        list->emplace_back(parameter.Key, static_cast<std::int64_t>(value));
                    } else if constexpr (std::is_same_v<V, bool>) {
                        list->emplace_back(parameter.Key, std::string(value ? "true" : "false"));
                    } else if constexpr (std::is_same_v<V, std::nullptr_t>) {
                        // No value to send: the parameter is left out.
                    } else {
                        // Only the JSON kind may get this far; a kind newly added to the variant
                        // stops the build here instead of silently becoming text.
                        static_assert(std::is_same_v<V, nlohmann::ordered_json>,
                                      "every parameter kind needs its conversion");
                        _logger.LogWarning("Converting unsupported type {0} to string for parameter {1}",
                                           std::string_view(value.type_name()), parameter.Key);
                        list->emplace_back(parameter.Key, analytics_core::ToText(parameter.Value));
                    }
                },
                parameter.Value);
        }
        client->LogEvent(eventData.EventName(), *list);
    } catch (...) {
        // The list goes back before the exception travels on, otherwise each failed event would
        // cost the pool one list.
        ParameterListPool::Release(std::move(list));
        throw;
    }
    ParameterListPool::Release(std::move(list));
}

void AppAnalyticsProxy::Dispose() {
    _logger.LogInfo("Disposed AppAnalyticsProxy");
}

}  // namespace qmodules::app_analytics_proxy
