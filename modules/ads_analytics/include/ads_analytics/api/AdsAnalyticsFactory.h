/*
 * Creates a shared AdsAnalytics without attaching it or checking for null services; the caller
 * must still call Initialize, which does that check, before ad events are heard.
 */
#pragma once
#include <memory>

#include "ads_analytics/api/AdsAnalytics.h"

namespace qmodules::ads_analytics {

class AdsAnalyticsFactory {
  public:
    AdsAnalyticsFactory() = delete;
    static std::shared_ptr<AdsAnalytics> Create(
        std::shared_ptr<ads_core::AdvertisementService> advertisementService,
        std::shared_ptr<analytics_core::AnalyticsService> analyticsService, bool isLoggingEnabled) {
        return std::make_shared<AdsAnalytics>(std::move(advertisementService), std::move(analyticsService),
                                              isLoggingEnabled);
    }
};

}  // namespace qmodules::ads_analytics
