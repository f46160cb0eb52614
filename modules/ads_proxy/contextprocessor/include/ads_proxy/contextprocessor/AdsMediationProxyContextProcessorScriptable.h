#pragma once
// The ad-mediation proxy's composition asset: a deferred factory, under the proxy's own class, over
// the context's InstallationTokenProvider, the configuration of its settings asset and the
// ad-mediation library (IMediationSdk) that the root registered in the context.
#include <memory>

#include "ads_proxy/configuration/MediationSettings.h"
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::ads_proxy {

class AdsMediationProxyContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  public:
    // A key of a settings asset, or its fields inline; required.
    std::shared_ptr<MediationSettings> settings;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeDeferredSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::ads_proxy
