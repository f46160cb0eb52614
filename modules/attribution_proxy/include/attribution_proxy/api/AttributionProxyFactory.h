#pragma once
#include <memory>

#include "attribution_proxy/api/AttributionProxy.h"

namespace qmodules::attribution_proxy {

class AttributionProxyFactory {
  public:
    AttributionProxyFactory() = delete;
    // `library` is the attribution library the proxy drives (the one the composition chose).
    static std::shared_ptr<AttributionProxy> Create(
        const AttributionConfiguration& configuration,
        std::shared_ptr<installation_token::InstallationTokenProvider> installationToken,
        std::shared_ptr<sdk::attribution::IAttributionSdk> library) {
        return std::make_shared<AttributionProxy>(configuration, std::move(installationToken),
                                                  std::move(library));
    }
};

}  // namespace qmodules::attribution_proxy
