/*
 * Builds a shared AppAnalyticsProxy from a configuration and a token provider; a null provider
 * makes the constructor throw, and calling InitializeAsync is left to the caller.
 */
#pragma once
#include <memory>

#include "app_analytics_proxy/api/AppAnalyticsProxy.h"

namespace qmodules::app_analytics_proxy {

class AppAnalyticsProxyFactory {
  public:
    AppAnalyticsProxyFactory() = delete;
    static std::shared_ptr<AppAnalyticsProxy> Create(
        const AppAnalyticsConfiguration& configuration,
        std::shared_ptr<installation_token::InstallationTokenProvider> installationToken) {
        return std::make_shared<AppAnalyticsProxy>(configuration, std::move(installationToken));
    }
};

}  // namespace qmodules::app_analytics_proxy
