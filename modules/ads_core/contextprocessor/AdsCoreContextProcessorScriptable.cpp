/*
 * Reads the settings reference, then builds the advertisement service from its configuration and
 * puts it in the context, so Deserialize must have run before composition. The service goes in
 * without a proxy and refuses work until Initialize gives it one.
 */
#include "ads_core/contextprocessor/AdsCoreContextProcessorScriptable.h"

#include <stdexcept>

#include "ads_core/api/AdvertisementServiceFactory.h"
#include "engine/assets/SettingsReference.h"

namespace qmodules::ads_core {

void AdsCoreContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    settings = engine::assets::ReadSettingsReference<AdvertisementSettings>(fields, "settings");
}

void AdsCoreContextProcessorScriptable::ComposeImmediateSystems(
    service_locator::ServiceLocatorContext& context) {
    // Checked before the dereference below: an unset reference stops composition here.
    if (!settings) throw std::runtime_error("AdsCoreContextProcessorScriptable has no settings");
    context.Set<AdvertisementService>(AdvertisementServiceFactory::Create(settings->Configuration()));
}

}  // namespace qmodules::ads_core

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::ads_core::AdvertisementSettings);
ENGINE_REGISTER_SETTINGS_CLASS(qmodules::ads_core::AdsCoreContextProcessorScriptable);
