#pragma once
// The consent manager's composition asset: registers a ready ConsentManager at once, over the
// configuration of its consent settings and the consent library (IConsentSdk) that the root
// registered in the context before any module composed. Nothing starts the flow.
#include <memory>

#include "consent/configuration/ConsentConfiguration.h"
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::consent {

class ConsentContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  public:
    // A key of a settings asset, or its fields inline; required.
    std::shared_ptr<ConsentSettings> consentSettings;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeImmediateSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::consent
