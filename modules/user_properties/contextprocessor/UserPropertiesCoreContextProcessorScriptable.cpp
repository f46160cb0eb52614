/*
 * Reads the module's settings reference from the asset's fields, then registers two factories that
 * the context runs later. Deserialize has to come first, because composing without settings
 * throws. The service's factory asks the context for the storage handler, whose own factory asks
 * it for the store and the flow tracker.
 */
#include "user_properties/contextprocessor/UserPropertiesCoreContextProcessorScriptable.h"

#include <stdexcept>

#include "engine/assets/SettingsReference.h"
#include "user_properties/api/UserPropertiesServiceFactory.h"
#include "user_properties/api/UserPropertiesStorageHandlerFactory.h"

namespace qmodules::user_properties {

void UserPropertiesCoreContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    settings = engine::assets::ReadSettingsReference<UserPropertiesSettings>(fields, "settings");
}

void UserPropertiesCoreContextProcessorScriptable::ComposeDeferredSystems(
    service_locator::ServiceLocatorContext& context) {
    // Checked before either SetFactory call, so missing settings leave neither factory registered.
    if (!settings) throw std::runtime_error("UserPropertiesCoreContextProcessorScriptable has no settings");
    // A copy, captured by value below: the factories may run after this object and its settings
    // are gone.
    const UserPropertiesConfiguration configuration = settings->Configuration();
    context.SetFactory<UserPropertiesStorageHandler>([configuration](service_locator::AbstractContext& c) {
        auto storage = c.Get<persistent_storage::PersistentStorage>();
        auto flowTracker = c.Get<application_flow_tracker::FlowTracker>();
        return UserPropertiesStorageHandlerFactory::Create(std::move(storage), std::move(flowTracker),
                                                           configuration);
    });
    // The handler is looked up when a service is built, not while composing.
    context.SetFactory<UserPropertiesService>([configuration](service_locator::AbstractContext& c) {
        return UserPropertiesServiceFactory::Create(c.Get<UserPropertiesStorageHandler>(), configuration);
    });
}

}  // namespace qmodules::user_properties

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::user_properties::UserPropertiesSettings);
ENGINE_REGISTER_SETTINGS_CLASS(qmodules::user_properties::UserPropertiesCoreContextProcessorScriptable);
