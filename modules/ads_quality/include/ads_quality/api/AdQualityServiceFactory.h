/*
 * Makes each AdQualityService inside a std::shared_ptr, because InitializeAsync refuses to start a
 * service that is held in any other way.
 */
#pragma once
#include <memory>

#include "ads_quality/api/AdQualityService.h"

namespace qmodules::ads_quality {

class AdQualityServiceFactory {
  public:
    AdQualityServiceFactory() = delete;
    static std::shared_ptr<AdQualityService> Create(
        const AdQualityConfiguration& configuration,
        std::shared_ptr<installation_token::InstallationTokenProvider> installationToken,
        std::shared_ptr<sdk::ad_quality::IAdQualitySdk> library);
};

}  // namespace qmodules::ads_quality
