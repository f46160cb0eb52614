/*
 * Connects analytics events and application pauses to one client, with _productAnalytics marking
 * whether the proxy has started. Initialize reads the token, configures the client and only then
 * stores it, so TrackEvent and HandlePauseAsync act on nothing but a configured client. Dispose
 * ends the pause subscription but keeps the client, so IsInitialized still reads true afterwards.
 */
#include "product_analytics_proxy/api/ProductAnalyticsProxy.h"

#include <stdexcept>
#include <type_traits>
#include <variant>
#include "engine/core/MainThread.h"

namespace qmodules::product_analytics_proxy {

namespace {
// The event's parameters as library event properties, each in its kind.
sdk::product_analytics::Properties ToProperties(const analytics_core::ParameterMap& parameters) {
    auto properties = sdk::product_analytics::Properties::object();
    for (const auto& parameter : parameters) {
        // Each parameter's variant is unpacked by one generic lambda; its fixed return type gives
        // std::visit the single result type it needs, whichever alternative is held.
        properties[parameter.Key] = std::visit(
            [](const auto& v) -> sdk::product_analytics::Properties {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::nullptr_t>) {
                    return nullptr;
                } else {
                    return v;
                }
            },
            parameter.Value);
    }
    return properties;
}
}  // namespace

// _logger reads the _configuration member, not the parameter, which has been moved from by then.
// This relies on _configuration being declared before _logger in the class.
ProductAnalyticsProxy::ProductAnalyticsProxy(
    ProductAnalyticsConfiguration configuration,
    std::shared_ptr<installation_token::InstallationTokenProvider> installationToken,
    std::shared_ptr<application_flow_tracker::FlowTracker> flowTracker)
    : _configuration(std::move(configuration)),
      _installationToken(std::move(installationToken)),
      _flowTracker(std::move(flowTracker)),
      _logger(value_logger::Logger::GetLogger<ProductAnalyticsProxy>(_configuration.IsLoggingEnabled())) {
    if (!_installationToken || !_flowTracker)
        throw std::invalid_argument(
            "ProductAnalyticsProxy needs an InstallationTokenProvider and a FlowTracker");
}

// Covers an owner that never called Dispose: the subscription was made with a reference to this
// object. After Dispose the pointer is null and nothing happens here.
ProductAnalyticsProxy::~ProductAnalyticsProxy() {
    if (_pauseSubscription) _pauseSubscription->Dispose();
}

void ProductAnalyticsProxy::Initialize() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_productAnalytics) {
        _logger.LogWarning("ProductAnalytics Proxy is already initialized");
        return;
    }
    const std::string userId = _installationToken->GetToken().Token();
    auto client = sdk::product_analytics::RequireDefaultClient();
    client->EnableLogging(true);
    client->Initialize(_configuration.ApiKey(), userId);
    // The client's options are switches to disable, so each flag is negated: isCountryTracked
    // false gives disableCountry true.
    client->SetTrackingOptions({{"disableCountry", !_configuration.IsCountryTracked()},
                                {"disableCarrier", !_configuration.IsCarrierTracked()}});
    // Stored after the setup calls: if one of them throws, the proxy stays uninitialised and
    // Initialize can be called again.
    _productAnalytics = std::move(client);
    _pauseSubscription = _flowTracker->SubscribePause(application_flow_tracker::ImportanceLevel::High, *this);
    _logger.LogInfo("ProductAnalytics Proxy initialized");
}

void ProductAnalyticsProxy::TrackEvent(const analytics_core::ProxyAnalyticsEventData& eventData) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_productAnalytics) {
        _logger.LogWarning("ProductAnalytics Proxy is not initialized, event {0} is dropped",
                           eventData.EventName());
        return;
    }
    if (eventData.Parameters().empty()) {
        _productAnalytics->LogEvent(eventData.EventName());
        return;
    }
    _productAnalytics->LogEvent(eventData.EventName(), ToProperties(eventData.Parameters()));
}

engine::tasks::Task<void> ProductAnalyticsProxy::HandlePauseAsync(bool pauseStatus) {
    if (pauseStatus && _productAnalytics) {
        _productAnalytics->UploadEvents();
        _logger.LogInfo("Uploaded events on pause");
    }
    co_return;
}

void ProductAnalyticsProxy::Dispose() {
    if (_pauseSubscription) _pauseSubscription->Dispose();
    // Cleared so that a repeated Dispose or the destructor does not end the subscription twice.
    _pauseSubscription = nullptr;
    _logger.LogInfo("Disposed ProductAnalyticsProxy");
}

}  // namespace qmodules::product_analytics_proxy
