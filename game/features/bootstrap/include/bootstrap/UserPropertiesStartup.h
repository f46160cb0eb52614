#pragma once
// UserPropertiesStartup: starts the user-properties module once the analytics composition is done.
// In order:
//   1. the storage handler reads "user_properties_data" and each tracker restores its line and
//      publishes what it restored; only then does the handler save at every pause;
//   2. the product-analytics proxy starts the library's client (user id, key; uploads on pause).
//      Both pause handlers are High and run in subscription order, after the session tracker's:
//      a pause counts the session, the trackers publish, and then the upload carries it all;
//   3. the service starts with the product-analytics user-properties proxy and replays all that;
//   4. the trackers attach to their sources (attribution changes; session ends and analytics
//      events; the ad service's outcomes), the session tracker taking the current session at once.
// A composition without the user-properties module starts nothing. A failing step is logged with
// its name and ends the start-up there; the game goes on without user properties. A shutdown in the
// middle is quiet.
#include <memory>
#include <vector>

#include "engine/tasks/Task.h"
#include "service_locator/api/AbstractContext.h"
#include "user_properties/api/AbstractUserPropertiesTracker.h"

namespace game {

class UserPropertiesStartup {
  public:
    UserPropertiesStartup() = delete;

    // The trackers of the composition that the storage handler keeps, in record order.
    static std::vector<std::shared_ptr<qmodules::user_properties::AbstractUserPropertiesTracker>> Trackers(
        qmodules::service_locator::AbstractContext& context);

    static engine::tasks::Task<void> RunAsync(
        std::shared_ptr<qmodules::service_locator::AbstractContext> context);
};

}  // namespace game
