/*
 * Reads the logging switch from the asset's fields and registers a factory that builds
 * AdsAnalytics from services looked up when the factory runs.
 */
#include "ads_analytics/contextprocessor/AdsAnalyticsContextProcessorScriptable.h"

#include "ads_analytics/api/AdsAnalyticsFactory.h"

namespace qmodules::ads_analytics {

void AdsAnalyticsContextProcessorScriptable::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
}

void AdsAnalyticsContextProcessorScriptable::ComposeDeferredSystems(
    service_locator::ServiceLocatorContext& context) {
    // Copied into a local so the lambda holds the value and not this object; later changes to the
    // field do not reach the factory.
    const bool logging = isLoggingEnabled;
    context.SetFactory<AdsAnalytics>([logging](service_locator::AbstractContext& c) {
        auto advertisementService = c.Get<ads_core::AdvertisementService>();
        auto analyticsService = c.Get<analytics_core::AnalyticsService>();
        return AdsAnalyticsFactory::Create(std::move(advertisementService), std::move(analyticsService),
                                           logging);
    });
}

}  // namespace qmodules::ads_analytics

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::ads_analytics::AdsAnalyticsContextProcessorScriptable);
