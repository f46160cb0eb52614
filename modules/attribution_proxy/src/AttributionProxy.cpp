/*
 * Drives the attribution library for one proxy: Initialize configures and starts it, TrackEvent
 * turns mapped events into library events, and reports come back through a callback. That callback
 * runs on the library's thread and only posts a task, so subscribers are touched on the main
 * thread alone. The event object is the one piece of state shared with it, and the callback holds
 * it weakly.
 */
#include "attribution_proxy/api/AttributionProxy.h"

#include <stdexcept>

#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/tasks/MainThreadDispatcher.h"

namespace qmodules::attribution_proxy {

// The logger reads the member _configuration because the parameter has already been moved from.
// This relies on _configuration being declared before _logger in the class.
AttributionProxy::AttributionProxy(
    AttributionConfiguration configuration,
    std::shared_ptr<installation_token::InstallationTokenProvider> installationToken,
    std::shared_ptr<sdk::attribution::IAttributionSdk> library)
    : _configuration(std::move(configuration)),
      _logger(value_logger::Logger::GetLogger<AttributionProxy>(_configuration.IsLoggingEnabled())),
      _installationToken(std::move(installationToken)),
      _library(std::move(library)) {
    if (!_installationToken || !_library)
        throw std::invalid_argument("AttributionProxy needs an installation token provider and a library");
}

AttributionProxy::~AttributionProxy() {
    _attributionChanged->Clear();
}

void AttributionProxy::Initialize() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_isInitialized) {
        _logger.LogWarning("Attribution Proxy is already initialized");
        return;
    }
    const std::string appToken = _configuration.AndroidAppToken();
    // Both this call and the scene check below can throw, so they come before the scene object is
    // created and leave nothing behind.
    const std::string deviceId = _installationToken->GetToken().Token();  // throws before the token is ready

    engine::Scene* scene = engine::Scene::Current();
    if (!scene) throw std::logic_error("AttributionProxy needs a running scene");
    _attributionSceneObject = scene->CreateObject("Attribution");
    _library->AddComponentTo(*_attributionSceneObject);

    sdk::attribution::AttributionConfig config(appToken, sdk::attribution::Environment::Production);
    config.SetLogLevel(sdk::attribution::LogLevel::Verbose);
    config.SetSendInBackground(_configuration.IsSendingInBackgroundEnabled());
    config.SetCostDataInAttribution(_configuration.IsCostDataInAttributionEnabled());
    config.SetAttConsentWaitingInterval(_configuration.AttConsentWaitingInterval());
    config.SetExternalDeviceId(deviceId);
    // The report arrives on the library's thread; only the main thread builds and raises it.
    config.SetAttributionChangedCallback(
        [dispatcher = engine::tasks::MainThreadDispatcher::Current(),
         event = std::weak_ptr<AttributionChangedEvent>(_attributionChanged)](
            const sdk::attribution::AttributionRecord& record) {
            // The task runs after the callback has returned, so it copies the record instead of
            // keeping the reference. If the proxy is gone by then the lock fails, and if nobody
            // subscribes no Attribution is built; either way the report is dropped, not kept for
            // later.
            dispatcher.Post([event, record] {
                auto target = event.lock();
                if (!target || target->Empty()) return;
                target->Invoke(Attribution(record));
            });
        });
    // An absent list and an empty one are treated alike: no strategy is set, and the two flags are
    // then ignored.
    if (const auto& domains = _configuration.UrlStrategyDomains(); domains && !domains->empty()) {
        config.SetUrlStrategy(*domains, _configuration.UrlStrategySubdomains(),
                              _configuration.UrlStrategyDataResidency());
    }
    _library->InitSdk(config);
    // Set only after InitSdk returns, so a call that threw because the token was not ready can be
    // repeated.
    _isInitialized = true;
    _logger.LogInfo("Attribution Proxy initialized");
}

void AttributionProxy::TrackEvent(const analytics_core::ProxyAnalyticsEventData& eventData) {
    ENGINE_ASSERT_MAIN_THREAD();
    std::string token;
    // The result tells whether a row exists, not whether it has a token. A row with an empty
    // Android token passes this check and is caught by the next one.
    if (!_configuration.TryGetEventToken(eventData.EventName(), token)) {
        _logger.LogWarning("No event token mapping found for event name: {0}. Event will not be tracked.",
                           eventData.EventName());
        return;
    }
    if (token.empty()) {
        _logger.LogWarning(
            "Found a mapping for event name: {0}, but the platform-specific token is empty. Event will not "
            "be "
            "tracked.",
            eventData.EventName());
        return;
    }
    sdk::attribution::AttributionEvent event(token);
    for (const auto& parameter : eventData.Parameters()) {
        event.AddCallbackParameter(parameter.Key, analytics_core::ToText(parameter.Value));
    }
    _library->TrackEvent(event);
}

void AttributionProxy::SetPushToken(const std::string& pushToken) {
    _library->SetPushToken(pushToken);
}

// The event is emptied but stays alive, so a report that arrives afterwards still finds it and is
// dropped for lack of subscribers. Resetting the handle lets a second call skip the destruction.
void AttributionProxy::Dispose() {
    _attributionChanged->Clear();
    if (auto* object = _attributionSceneObject.Get()) object->GetScene().Destroy(object);
    _attributionSceneObject = nullptr;
}

}  // namespace qmodules::attribution_proxy
