#pragma once
// The one place that chooses the outside services' client libraries: here, their local stand-ins.
// The two analytics clients are installed as their libraries' default clients while this lives
// (the previous ones are again afterwards); the other four are handed to the root as the game's
// ServiceLibraries. Each stand-in keeps its outbox in the data folder (the attribution stand-in its
// installation's attribution too). On the fixed clock (`followGameClock`) their callback delays
// follow the frames, so that a headless run's outboxes come out the same every time. A real
// binding replaces a stand-in here, and nowhere else.
#include <memory>
#include <string>

#include "application_root_api/ServiceLibraries.h"
#include "engine/platform/FileSystem.h"
#include "sdk/ad_mediation/MediationSdk.h"
#include "sdk/ad_quality/AdQualitySdk.h"
#include "sdk/app_analytics/AppAnalyticsClient.h"
#include "sdk/attribution/AttributionSdk.h"
#include "sdk/consent/ConsentSdk.h"
#include "sdk/product_analytics/ProductAnalyticsClient.h"

namespace app {

class ServiceStandIns {
  public:
    ServiceStandIns(std::shared_ptr<engine::platform::IFileSystem> fileSystem, const std::string& dataFolder,
                    bool followGameClock);

    // What the root registers in the service context.
    game::ServiceLibraries Libraries() const;

    // The stand-ins themselves, with their test hooks.
    sdk::product_analytics::ProductAnalyticsClient& ProductAnalytics() const { return *_productAnalytics; }
    sdk::app_analytics::AppAnalyticsClient& AppAnalytics() const { return *_appAnalytics; }
    sdk::attribution::AttributionSdk& Attribution() const { return *_attribution; }
    sdk::consent::ConsentSdk& Consent() const { return *_consent; }
    sdk::ad_mediation::MediationSdk& AdMediation() const { return *_adMediation; }
    sdk::ad_quality::AdQualitySdk& AdQuality() const { return *_adQuality; }

  private:
    sdk::product_analytics::ScopedDefaultClient _productAnalytics;
    sdk::app_analytics::ScopedDefaultClient _appAnalytics;
    std::shared_ptr<sdk::attribution::AttributionSdk> _attribution;
    std::shared_ptr<sdk::consent::ConsentSdk> _consent;
    std::shared_ptr<sdk::ad_mediation::MediationSdk> _adMediation;
    std::shared_ptr<sdk::ad_quality::AdQualitySdk> _adQuality;
};

}  // namespace app
