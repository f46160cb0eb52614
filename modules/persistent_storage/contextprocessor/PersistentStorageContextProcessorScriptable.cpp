#include "persistent_storage/contextprocessor/PersistentStorageContextProcessorScriptable.h"

#include "persistent_storage/api/PersistentStorageFactory.h"

namespace qmodules::persistent_storage {

void PersistentStorageContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
}

void PersistentStorageContextProcessorScriptable::ComposeImmediateSystems(
    service_locator::ServiceLocatorContext& context) {
    context.Set<PersistentStorage>(PersistentStorageFactory::Create(isLoggingEnabled));
}

}  // namespace qmodules::persistent_storage

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::persistent_storage::PersistentStorageContextProcessorScriptable);
