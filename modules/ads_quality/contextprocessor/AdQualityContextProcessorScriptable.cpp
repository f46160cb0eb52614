/*
 * Reads the reference to the ad-quality settings asset and registers the factory that builds
 * AdQualityService from it. The factory looks up the token provider and the library when it runs,
 * not while the context is being composed.
 */
#include "ads_quality/contextprocessor/AdQualityContextProcessorScriptable.h"

#include <stdexcept>

#include "ads_quality/api/AdQualityServiceFactory.h"
#include "engine/assets/SettingsReference.h"
#include "service_locator/api/RequireService.h"

namespace qmodules::ads_quality {

void AdQualityContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    settings = engine::assets::ReadSettingsReference<AdQualitySettings>(fields, "settings");
}

void AdQualityContextProcessorScriptable::ComposeDeferredSystems(
    service_locator::ServiceLocatorContext& context) {
    // Checked before the factory is registered, so missing settings fail the composition itself
    // and not a later request for the service.
    if (!settings) throw std::runtime_error("AdQualityContextProcessorScriptable has no settings");
    // A copy, captured by value: the factory runs later and must not depend on the settings asset.
    const AdQualityConfiguration configuration = settings->Configuration();
    context.SetFactory<AdQualityService>([configuration](service_locator::AbstractContext& c) {
        auto library = service_locator::RequireService<sdk::ad_quality::IAdQualitySdk>(
            c, "AdQualityService", "the ad-quality library");
        return AdQualityServiceFactory::Create(
            configuration, c.Get<installation_token::InstallationTokenProvider>(), std::move(library));
    });
}

}  // namespace qmodules::ads_quality

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::ads_quality::AdQualitySettings);
ENGINE_REGISTER_SETTINGS_CLASS(qmodules::ads_quality::AdQualityContextProcessorScriptable);
