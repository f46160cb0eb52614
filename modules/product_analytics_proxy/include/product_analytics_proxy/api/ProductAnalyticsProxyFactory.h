/*
 * Creates a proxy under shared ownership, passing the constructor its dependencies.
 */
#pragma once
#include <memory>

#include "product_analytics_proxy/api/ProductAnalyticsProxy.h"

namespace qmodules::product_analytics_proxy {

class ProductAnalyticsProxyFactory {
  public:
    ProductAnalyticsProxyFactory() = delete;
    // The result is not yet initialised: the caller still has to call Initialize before events are
    // delivered. A null provider or tracker makes the constructor's std::invalid_argument leave
    // through here.
    static std::shared_ptr<ProductAnalyticsProxy> Create(
        const ProductAnalyticsConfiguration& configuration,
        std::shared_ptr<installation_token::InstallationTokenProvider> installationToken,
        std::shared_ptr<application_flow_tracker::FlowTracker> flowTracker) {
        return std::make_shared<ProductAnalyticsProxy>(configuration, std::move(installationToken),
                                                       std::move(flowTracker));
    }
};

}  // namespace qmodules::product_analytics_proxy
