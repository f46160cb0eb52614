#pragma once
// AttributionProxy: the analytics proxy of the attribution service (key Attribution). Initialize
// starts the attribution library with the installation token as the external device id; TrackEvent
// forwards an event whose name has a token in the settings (parameters as callback parameters, in
// their order, by their text form, null as "null") and drops the others with a warning; the
// library's attribution reports, which arrive on its own thread, are handed to the main thread and
// raised there as AttributionChanged.
//
// Main thread only (but for the library's callback, which never touches the proxy directly).
#include <memory>
#include <string>

#include "analytics_core/api/IAnalyticsProxy.h"
#include "attribution_proxy/configuration/AttributionConfiguration.h"
#include "attribution_proxy/data/Attribution.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/events/Event.h"
#include "installation_token/api/InstallationTokenProvider.h"
#include "sdk/attribution/IAttributionSdk.h"
#include "value_logger/api/Logger.h"

namespace qmodules::attribution_proxy {

class AttributionProxy final : public analytics_core::IAnalyticsProxy {
  public:
    using AttributionChangedEvent = engine::events::Event<const Attribution&>;

    AttributionProxy(AttributionConfiguration configuration,
                     std::shared_ptr<installation_token::InstallationTokenProvider> installationToken,
                     std::shared_ptr<sdk::attribution::IAttributionSdk> library);
    ~AttributionProxy() override;
    AttributionProxy(const AttributionProxy&) = delete;
    AttributionProxy& operator=(const AttributionProxy&) = delete;

    analytics_core::ConsumerType GetConsumerType() const override {
        return analytics_core::ConsumerType::Attribution;
    }

    // Starts the library once. Throws the token provider's std::logic_error before the token is
    // initialised (nothing is started then), and std::logic_error without a running scene.
    void Initialize();
    void TrackEvent(const analytics_core::ProxyAnalyticsEventData& eventData) override;
    void SetPushToken(const std::string& pushToken);

    // Raised on the main thread with a fresh Attribution for each report of the library.
    AttributionChangedEvent& AttributionChanged() { return *_attributionChanged; }

    // Removes every AttributionChanged subscriber and destroys the scene object "Attribution".
    void Dispose() override;

    engine::Handle<engine::SceneObject> AttributionSceneObject() const { return _attributionSceneObject; }

  private:
    engine::Handle<engine::SceneObject> _attributionSceneObject;
    AttributionConfiguration _configuration;
    value_logger::Logger _logger;
    std::shared_ptr<installation_token::InstallationTokenProvider> _installationToken;
    std::shared_ptr<sdk::attribution::IAttributionSdk> _library;
    // Shared with the library's callback, which may outlive the proxy.
    std::shared_ptr<AttributionChangedEvent> _attributionChanged =
        std::make_shared<AttributionChangedEvent>();
    bool _isInitialized = false;
};

}  // namespace qmodules::attribution_proxy
