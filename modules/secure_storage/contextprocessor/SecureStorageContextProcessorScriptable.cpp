/*
 * Reads the logging switch from the settings asset, then builds the store over the Environment's
 * bridge and registers it uninitialised. The Environment must already be in the context when
 * composition runs.
 */
#include "secure_storage/contextprocessor/SecureStorageContextProcessorScriptable.h"

#include "engine/platform/Environment.h"
#include "secure_storage/api/SecureStorageFactory.h"

namespace qmodules::secure_storage {

void SecureStorageContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
}

void SecureStorageContextProcessorScriptable::ComposeImmediateSystems(
    service_locator::ServiceLocatorContext& context) {
    auto environment = engine::platform::RequireEnvironment(context, "AbstractSecureStorage");
    // Registered under the abstract type, so look-ups must ask for AbstractSecureStorage and not
    // the concrete class.
    context.Set<AbstractSecureStorage>(
        SecureStorageFactory::Create(isLoggingEnabled, environment->ApplicationBridge()));
}

}  // namespace qmodules::secure_storage

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::secure_storage::SecureStorageContextProcessorScriptable);
