/*
 * Builds the PersistentStorage while the context is being composed and registers the finished
 * object, not a factory. The Environment must therefore be in the context before this asset is
 * composed, and Deserialize must have run by then for the asset's values to replace the defaults.
 */
#include "persistent_storage/contextprocessor/PersistentStorageContextProcessorScriptable.h"

#include "engine/platform/Environment.h"
#include "persistent_storage/api/PersistentStorageFactory.h"

namespace qmodules::persistent_storage {

void PersistentStorageContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
    engine::assets::ReadField(fields, "maxValueBytes", maxValueBytes);
}

void PersistentStorageContextProcessorScriptable::ComposeImmediateSystems(
    service_locator::ServiceLocatorContext& context) {
    auto environment = engine::platform::RequireEnvironment(context, "PersistentStorage");
    context.Set<PersistentStorage>(
        PersistentStorageFactory::Create(isLoggingEnabled, *environment, maxValueBytes));
}

}  // namespace qmodules::persistent_storage

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::persistent_storage::PersistentStorageContextProcessorScriptable);
