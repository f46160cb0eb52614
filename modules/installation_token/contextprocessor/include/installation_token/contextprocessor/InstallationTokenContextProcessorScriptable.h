#pragma once
// The installation token's composition asset: registers a factory for InstallationTokenProvider
// over the context's AbstractSecureStorage, so it is built at CompleteComposition (or at the first
// earlier Get). No fields.
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::installation_token {

class InstallationTokenContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  protected:
    void ComposeImmediateSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::installation_token
