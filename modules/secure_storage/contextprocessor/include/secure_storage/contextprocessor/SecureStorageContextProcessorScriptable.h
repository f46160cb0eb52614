#pragma once
// The secure store's composition asset: registers a ready, uninitialised AbstractSecureStorage over
// the application bridge of the context's Environment (the bootstrap initialises it). Its one field
// is the store's logging switch.
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::secure_storage {

class SecureStorageContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  public:
    bool isLoggingEnabled = true;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeImmediateSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::secure_storage
