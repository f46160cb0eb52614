#pragma once
// The ads user-properties tracker's composition asset: a deferred factory over the context's
// UserPropertiesService, UserPropertiesStorageHandler and AdvertisementService.
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::ads_user_properties {

class AdsUserPropertiesContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  public:
    bool isLoggingEnabled = false;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeDeferredSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::ads_user_properties
