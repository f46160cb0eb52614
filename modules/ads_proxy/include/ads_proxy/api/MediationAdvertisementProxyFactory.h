#pragma once
#include <memory>

#include "ads_proxy/api/MediationAdvertisementProxy.h"

namespace qmodules::ads_proxy {

class MediationAdvertisementProxyFactory {
  public:
    MediationAdvertisementProxyFactory() = delete;
    // Over the library's stand-in, which records its calls in the data folder's outbox.
    static std::shared_ptr<MediationAdvertisementProxy> Create(
        const MediationConfiguration& configuration,
        std::shared_ptr<installation_token::InstallationTokenProvider> installationTokenProvider);
    static std::shared_ptr<MediationAdvertisementProxy> Create(
        const MediationConfiguration& configuration,
        std::shared_ptr<installation_token::InstallationTokenProvider> installationTokenProvider,
        std::shared_ptr<sdk::ad_mediation::MediationSdk> library);
};

}  // namespace qmodules::ads_proxy
