/*
 * Builds an AdvertisementService over its own copy of the configuration; the shared result still
 * needs Initialize with a proxy.
 */
#pragma once
#include <memory>

#include "ads_core/api/AdvertisementService.h"

namespace qmodules::ads_core {

class AdvertisementServiceFactory {
  public:
    AdvertisementServiceFactory() = delete;
    static std::shared_ptr<AdvertisementService> Create(const AdvertisementConfiguration& configuration) {
        return std::make_shared<AdvertisementService>(configuration);
    }
};

}  // namespace qmodules::ads_core
