/*
 * Builds an AnalyticsService behind a shared pointer from its two services and a configuration.
 */
#pragma once
#include <memory>

#include "analytics_core/api/AnalyticsService.h"

namespace qmodules::analytics_core {

class AnalyticsServiceFactory {
  public:
    AnalyticsServiceFactory() = delete;
    static std::shared_ptr<AnalyticsService> Create(
        std::shared_ptr<application_flow_tracker::FlowTracker> applicationFlowTracker,
        std::shared_ptr<persistent_storage::PersistentStorage> persistentStorage,
        const AnalyticsConfiguration& configuration) {
        // The service is returned uninitialised: the caller must call Initialize before the first
        // TrackEvent, which would otherwise throw.
        return std::make_shared<AnalyticsService>(std::move(applicationFlowTracker),
                                                  std::move(persistentStorage), configuration);
    }
};

}  // namespace qmodules::analytics_core
