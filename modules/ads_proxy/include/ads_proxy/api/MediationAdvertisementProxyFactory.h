/*
 * Creates the proxy already owned by a shared_ptr, as its enable_shared_from_this base requires;
 * its constructor throws std::invalid_argument for a null token provider or library.
 */
#pragma once
#include <memory>

#include "ads_proxy/api/MediationAdvertisementProxy.h"

namespace qmodules::ads_proxy {

class MediationAdvertisementProxyFactory {
  public:
    MediationAdvertisementProxyFactory() = delete;
    static std::shared_ptr<MediationAdvertisementProxy> Create(
        const MediationConfiguration& configuration,
        std::shared_ptr<installation_token::InstallationTokenProvider> installationTokenProvider,
        std::shared_ptr<sdk::ad_mediation::IMediationSdk> library);
};

}  // namespace qmodules::ads_proxy
