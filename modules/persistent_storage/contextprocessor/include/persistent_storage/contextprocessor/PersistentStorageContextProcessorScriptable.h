#pragma once
// The persistent store's composition asset: registers one ready PersistentStorage over the
// application's persistent data folder (idle until the bootstrap calls Initialize).
#include <nlohmann/json.hpp>

#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::persistent_storage {

class PersistentStorageContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  public:
    bool isLoggingEnabled = false;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeImmediateSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::persistent_storage
