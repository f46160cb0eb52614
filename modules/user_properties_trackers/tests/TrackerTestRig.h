#pragma once
// What the tracker suites share: a user-properties service whose recording proxy notes every
// published property.
#include <memory>
#include <string>
#include <vector>

#include "analytics_core/testing/AnalyticsTestRig.h"
#include "session_data/testing/MemorySessionData.h"
#include "user_properties/api/UserPropertiesServiceFactory.h"
#include "user_properties/api/UserPropertiesStorageHandlerFactory.h"
#include "user_properties/testing/RecordingUserPropertiesProxy.h"

namespace trackerstest {

using MemoryRecord = qmodules::session_data::testing::MemorySessionData;

// The store, a handler and a service; Start hands the service a recording proxy.
struct UserPropertiesRig {
    UserPropertiesRig()
        : handler(qmodules::user_properties::UserPropertiesStorageHandlerFactory::Create(
              store.store, store.flowTracker, {})),
          service(qmodules::user_properties::UserPropertiesServiceFactory::Create(handler, {})) {}
    ~UserPropertiesRig() { handler->Dispose(); }

    void Start() { service->Initialize({published}); }

    analyticstest::StoreRig store;
    std::shared_ptr<qmodules::user_properties::UserPropertiesStorageHandler> handler;
    std::shared_ptr<qmodules::user_properties::UserPropertiesService> service;
    std::shared_ptr<qmodules::user_properties::testing::RecordingUserPropertiesProxy> published =
        std::make_shared<qmodules::user_properties::testing::RecordingUserPropertiesProxy>();
    // What the proxy was given, as "<type> <key>=<value>".
    const std::vector<std::string>& Published() const { return *published->journal; }
};

}  // namespace trackerstest
