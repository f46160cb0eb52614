/*
 * Builds the tracker into a std::shared_ptr, moving the caller's three service references into it.
 * The services are not checked here, and the tracker is not attached: that is left to Initialize,
 * which the caller runs as a separate step.
 */
#pragma once
#include <memory>

#include "ads_user_properties/api/AdsUserPropertiesTracker.h"

namespace qmodules::ads_user_properties {

class AdsUserPropertiesTrackerFactory {
  public:
    AdsUserPropertiesTrackerFactory() = delete;
    static std::shared_ptr<AdsUserPropertiesTracker> Create(
        std::shared_ptr<user_properties::UserPropertiesService> userPropertiesService,
        std::shared_ptr<user_properties::UserPropertiesStorageHandler> storageHandler,
        std::shared_ptr<ads_core::AdvertisementService> advertisementService, bool isLoggingEnabled) {
        return std::make_shared<AdsUserPropertiesTracker>(std::move(userPropertiesService),
                                                          std::move(storageHandler),
                                                          std::move(advertisementService), isLoggingEnabled);
    }
};

}  // namespace qmodules::ads_user_properties
