#pragma once
// ProductAnalyticsProxy: the analytics proxy of the product-analytics service (key ProductAnalytics).
// Initialize starts the library's default client with the installation token as the user id and
// the settings' API key, sets its tracking options and subscribes to application pauses, on each of
// which the client uploads its queued events. TrackEvent hands every event over: with its
// parameters as event properties in their kinds, or by its name alone when it has none; an event
// that arrives before Initialize is dropped with a warning. Main thread only.
#include <memory>

#include "analytics_core/api/IAnalyticsProxy.h"
#include "application_flow_tracker/api/FlowTracker.h"
#include "application_flow_tracker/api/IPauseSubscription.h"
#include "installation_token/api/InstallationTokenProvider.h"
#include "product_analytics_proxy/configuration/ProductAnalyticsConfiguration.h"
#include "sdk/product_analytics/IProductAnalyticsClient.h"
#include "value_logger/api/Logger.h"

namespace qmodules::product_analytics_proxy {

class ProductAnalyticsProxy final : public analytics_core::IAnalyticsProxy,
                                    public application_flow_tracker::IPauseSubscription {
  public:
    // Throws std::invalid_argument for a null token provider or flow tracker.
    ProductAnalyticsProxy(ProductAnalyticsConfiguration configuration,
                          std::shared_ptr<installation_token::InstallationTokenProvider> installationToken,
                          std::shared_ptr<application_flow_tracker::FlowTracker> flowTracker);
    ~ProductAnalyticsProxy() override;
    ProductAnalyticsProxy(const ProductAnalyticsProxy&) = delete;
    ProductAnalyticsProxy& operator=(const ProductAnalyticsProxy&) = delete;

    analytics_core::ConsumerType GetConsumerType() const override {
        return analytics_core::ConsumerType::ProductAnalytics;
    }
    // Needs an initialised token and an installed default client (their errors leave before the
    // library is touched). A second call warns and changes nothing.
    void Initialize();
    void TrackEvent(const analytics_core::ProxyAnalyticsEventData& eventData) override;
    // Ends the pause subscription.
    void Dispose() override;
    engine::tasks::Task<void> HandlePauseAsync(bool pauseStatus) override;

    bool IsInitialized() const { return _productAnalytics != nullptr; }

  private:
    ProductAnalyticsConfiguration _configuration;
    std::shared_ptr<installation_token::InstallationTokenProvider> _installationToken;
    std::shared_ptr<application_flow_tracker::FlowTracker> _flowTracker;
    value_logger::Logger _logger;
    std::shared_ptr<sdk::product_analytics::IProductAnalyticsClient> _productAnalytics;
    std::shared_ptr<engine::IDisposable> _pauseSubscription;
};

}  // namespace qmodules::product_analytics_proxy
