#pragma once
// The ads analytics' composition asset: a deferred factory over the context's AdvertisementService
// and AnalyticsService.
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::ads_analytics {

class AdsAnalyticsContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  public:
    bool isLoggingEnabled = false;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeDeferredSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::ads_analytics
