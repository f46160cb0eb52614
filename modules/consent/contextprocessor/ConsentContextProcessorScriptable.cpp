/*
 * Turns a settings asset into a shared ConsentManager in the service context: Deserialize resolves
 * the consentSettings reference, and composition later joins that configuration to the consent
 * library already registered there.
 */
#include "consent/contextprocessor/ConsentContextProcessorScriptable.h"

#include <stdexcept>

#include "consent/api/ConsentManager.h"
#include "engine/assets/SettingsReference.h"
#include "service_locator/api/RequireService.h"

namespace qmodules::consent {

void ConsentContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    consentSettings = engine::assets::ReadSettingsReference<ConsentSettings>(fields, "consentSettings");
}

void ConsentContextProcessorScriptable::ComposeImmediateSystems(
    service_locator::ServiceLocatorContext& context) {
    // Checked before anything else, because the pointer is dereferenced below; an asset without
    // the reference stops composition with this message.
    if (!consentSettings)
        throw std::runtime_error("ConsentContextProcessorScriptable has no consentSettings");
    auto library = service_locator::RequireService<sdk::consent::IConsentSdk>(context, "ConsentManager",
                                                                              "the consent library");
    context.Set<ConsentManager>(
        ConsentManagerFactory::Create(consentSettings->Configuration(), std::move(library)));
}

}  // namespace qmodules::consent

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::consent::ConsentSettings);
ENGINE_REGISTER_SETTINGS_CLASS(qmodules::consent::ConsentContextProcessorScriptable);
