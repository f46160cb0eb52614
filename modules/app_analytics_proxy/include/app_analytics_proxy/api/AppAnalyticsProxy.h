#pragma once
// AppAnalyticsProxy: the analytics proxy of the app-analytics service (key AppAnalytics).
// InitializeAsync waits for the library's dependency check (which reports from the library's
// worker), comes back to the main thread, and only when the dependencies are available switches
// collection to the setting and sets the installation token as the user id. TrackEvent converts
// each parameter by its kind to the library's three kinds:
//
//   string -> text; 64-bit integer -> 64-bit integer; 32-bit integer -> 64-bit integer;
//   double -> double; bool -> text "true"/"false"; null -> left out (the library has no null);
//   any other value -> its default text form, with a warning.
//
// An event without parameters is logged by name alone. Both reach the library's default client,
// and throw std::logic_error when none is installed. Main thread only.
#include <memory>

#include "analytics_core/api/IAnalyticsProxy.h"
#include "app_analytics_proxy/configuration/AppAnalyticsConfiguration.h"
#include "engine/tasks/Task.h"
#include "installation_token/api/InstallationTokenProvider.h"
#include "pools/api/ListPool.h"
#include "sdk/app_analytics/IAppAnalyticsClient.h"
#include "value_logger/api/Logger.h"

namespace qmodules::app_analytics_proxy {

class AppAnalyticsProxy final : public analytics_core::IAnalyticsProxy {
  public:
    using ParameterListPool = pools::ListPool<sdk::app_analytics::Parameter>;

    // Throws std::invalid_argument for a null token provider.
    AppAnalyticsProxy(AppAnalyticsConfiguration configuration,
                      std::shared_ptr<installation_token::InstallationTokenProvider> installationToken);
    AppAnalyticsProxy(const AppAnalyticsProxy&) = delete;
    AppAnalyticsProxy& operator=(const AppAnalyticsProxy&) = delete;

    analytics_core::ConsumerType GetConsumerType() const override {
        return analytics_core::ConsumerType::AppAnalytics;
    }
    // Needs an initialised token; its error, or the library's, faults the task. Unavailable
    // dependencies are logged as an error and leave the library unconfigured; the task completes.
    engine::tasks::Task<void> InitializeAsync();
    void TrackEvent(const analytics_core::ProxyAnalyticsEventData& eventData) override;
    void Dispose() override;

  private:
    AppAnalyticsConfiguration _configuration;
    std::shared_ptr<installation_token::InstallationTokenProvider> _installationToken;
    value_logger::Logger _logger;
};

}  // namespace qmodules::app_analytics_proxy
