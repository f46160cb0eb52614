/*
 * Reads the settings reference from the asset's fields, then registers a factory that builds the
 * mediation proxy from that configuration and from services looked up only when the factory runs.
 */
#include "ads_proxy/contextprocessor/AdsMediationProxyContextProcessorScriptable.h"

#include <stdexcept>

#include "ads_proxy/api/MediationAdvertisementProxyFactory.h"
#include "engine/assets/SettingsReference.h"
#include "service_locator/api/RequireService.h"

namespace qmodules::ads_proxy {

void AdsMediationProxyContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    settings = engine::assets::ReadSettingsReference<MediationSettings>(fields, "settings");
}

void AdsMediationProxyContextProcessorScriptable::ComposeDeferredSystems(
    service_locator::ServiceLocatorContext& context) {
    if (!settings) throw std::runtime_error("AdsMediationProxyContextProcessorScriptable has no settings");
    // Copied so that the factory holds its own configuration and needs neither this asset nor its
    // settings object later.
    const MediationConfiguration configuration = settings->Configuration();
    context.SetFactory<MediationAdvertisementProxy>([configuration](service_locator::AbstractContext& c) {
        // The lookup uses the context passed to the factory, so the library need not be registered
        // yet when this method runs.
        auto library = service_locator::RequireService<sdk::ad_mediation::IMediationSdk>(
            c, "MediationAdvertisementProxy", "the ad-mediation library");
        return MediationAdvertisementProxyFactory::Create(
            configuration, c.Get<installation_token::InstallationTokenProvider>(), std::move(library));
    });
}

}  // namespace qmodules::ads_proxy

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::ads_proxy::MediationSettings);
ENGINE_REGISTER_SETTINGS_CLASS(qmodules::ads_proxy::AdsMediationProxyContextProcessorScriptable);
