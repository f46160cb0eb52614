#pragma once
// The persistent store's composition asset: registers one ready PersistentStorage over the data
// folder of the context's Environment (idle until the bootstrap calls Initialize). `maxValueBytes`
// bounds every stored value.
#include <cstddef>
#include <nlohmann/json.hpp>

#include "persistent_storage/api/PersistentStorage.h"
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::persistent_storage {

class PersistentStorageContextProcessorScriptable final : public service_locator::ScriptableContextProcessor {
  public:
    bool isLoggingEnabled = false;
    std::size_t maxValueBytes = PersistentStorage::DefaultMaxValueBytes;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeImmediateSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::persistent_storage
