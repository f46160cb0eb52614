/*
 * Reads a logging flag and registers a deferred factory that takes three services from the context
 * and hands them to a new tracker. Nothing here calls Initialize, so whoever obtains the tracker
 * has to do that before it follows the advertisement service.
 */
#include "ads_user_properties/contextprocessor/AdsUserPropertiesContextProcessorScriptable.h"

#include "ads_user_properties/api/AdsUserPropertiesTrackerFactory.h"

namespace qmodules::ads_user_properties {

void AdsUserPropertiesContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
}

void AdsUserPropertiesContextProcessorScriptable::ComposeDeferredSystems(
    service_locator::ServiceLocatorContext& context) {
    // Copied so that the factory does not reach back into this asset when it runs; a flag read
    // after composing has no effect on it.
    const bool logging = isLoggingEnabled;
    context.SetFactory<AdsUserPropertiesTracker>([logging](service_locator::AbstractContext& c) {
        auto userPropertiesService = c.Get<user_properties::UserPropertiesService>();
        auto storageHandler = c.Get<user_properties::UserPropertiesStorageHandler>();
        auto advertisementService = c.Get<ads_core::AdvertisementService>();
        return AdsUserPropertiesTrackerFactory::Create(std::move(userPropertiesService),
                                                       std::move(storageHandler),
                                                       std::move(advertisementService), logging);
    });
}

}  // namespace qmodules::ads_user_properties

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::ads_user_properties::AdsUserPropertiesContextProcessorScriptable);
