/*
 * Defers building the InstallationTokenProvider: the store is looked up only when the factory
 * runs, so the asset that registers it may be composed later. The provider comes out without a
 * token until Initialize is called.
 */
#include "installation_token/contextprocessor/InstallationTokenContextProcessorScriptable.h"

#include "installation_token/api/InstallationTokenFactory.h"

namespace qmodules::installation_token {

void InstallationTokenContextProcessorScriptable::ComposeImmediateSystems(
    service_locator::ServiceLocatorContext& context) {
    context.SetFactory<InstallationTokenProvider>([](service_locator::AbstractContext& c) {
        return InstallationTokenFactory::Create(c.Get<secure_storage::AbstractSecureStorage>());
    });
}

}  // namespace qmodules::installation_token

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::installation_token::InstallationTokenContextProcessorScriptable);
