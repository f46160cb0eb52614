/*
 * Brings up user-property tracking in one ordered coroutine. It fetches the services from the
 * context, hands the trackers to the storage handler, starts the analytics proxy and the property
 * service, and starts the trackers themselves last. The service and the storage handler are
 * required; a proxy or tracker that the context does not give is passed over. A standard exception
 * in any step ends the sequence and is logged under that step's name.
 */
#include "bootstrap/UserPropertiesStartup.h"

#include <exception>
#include <string>

#include "ads_user_properties/api/AdsUserPropertiesTracker.h"
#include "engine/log/DebugLog.h"
#include "engine/tasks/CancellationToken.h"
#include "product_analytics_proxy/api/ProductAnalyticsProxy.h"
#include "product_analytics_user_properties/api/ProductAnalyticsUserPropertiesProxy.h"
#include "user_properties/api/UserPropertiesService.h"
#include "user_properties/api/UserPropertiesStorageHandler.h"
#include "user_properties_trackers/api/CommonUserPropertiesTracker.h"
#include "user_properties_trackers/api/SessionUserPropertiesTracker.h"
#include "value_logger/api/Logger.h"

namespace game {

using qmodules::user_properties::AbstractUserPropertiesTracker;
using qmodules::user_properties_trackers::CommonUserPropertiesTracker;
using qmodules::user_properties_trackers::SessionUserPropertiesTracker;

// Keeps the order common, session, ads and leaves out a tracker the context returns as null, so
// the caller gets zero to three entries and no null ones.
std::vector<std::shared_ptr<AbstractUserPropertiesTracker>> UserPropertiesStartup::Trackers(
    qmodules::service_locator::AbstractContext& context) {
    std::vector<std::shared_ptr<AbstractUserPropertiesTracker>> trackers;
    if (auto common = context.Get<CommonUserPropertiesTracker>()) trackers.push_back(common);
    if (auto session = context.Get<SessionUserPropertiesTracker>()) trackers.push_back(session);
    if (auto ads = context.Get<qmodules::ads_user_properties::AdsUserPropertiesTracker>())
        trackers.push_back(ads);
    return trackers;
}

engine::tasks::Task<void> UserPropertiesStartup::RunAsync(
    std::shared_ptr<qmodules::service_locator::AbstractContext> context) {
    const auto logger = qmodules::value_logger::Logger::GetLogger<UserPropertiesStartup>();
    // Declared outside the try block so that the handler below can still read which step was
    // running.
    std::string step = "the services from the context";
    try {
        auto service = context->Get<qmodules::user_properties::UserPropertiesService>();
        auto storageHandler = context->Get<qmodules::user_properties::UserPropertiesStorageHandler>();
        // Without either of these two, nothing is initialized, not even the analytics proxy, and
        // no start message is logged.
        if (!service || !storageHandler) co_return;
        auto analyticsProxy = context->Get<qmodules::product_analytics_proxy::ProductAnalyticsProxy>();
        auto userPropertiesProxy =
            context->Get<qmodules::product_analytics_user_properties::ProductAnalyticsUserPropertiesProxy>();
        auto common = context->Get<CommonUserPropertiesTracker>();
        auto session = context->Get<SessionUserPropertiesTracker>();
        auto ads = context->Get<qmodules::ads_user_properties::AdsUserPropertiesTracker>();

        // The handler subscribes to pauses before the proxy does (both at High), so that a pause
        // publishes the trackers' values before the upload that carries them.
        step = "UserPropertiesStorageHandler.Initialize";
        // The wait holds back all later steps until the handler is ready. The trackers it receives
        // here have not been initialized by this routine yet.
        co_await storageHandler->Initialize(Trackers(*context));

        step = "ProductAnalyticsProxy.Initialize";
        if (analyticsProxy) analyticsProxy->Initialize();

        step = "UserPropertiesService.Initialize";
        std::vector<std::shared_ptr<qmodules::user_properties::IUserPropertiesProxy>> proxies;
        if (userPropertiesProxy) proxies.push_back(userPropertiesProxy);
        // The service is initialized even when the list is empty.
        service->Initialize(std::move(proxies));

        step = "CommonUserPropertiesTracker.Initialize";
        if (common) common->Initialize();
        step = "SessionUserPropertiesTracker.Initialize";
        if (session) session->Initialize();
        step = "AdsUserPropertiesTracker.Initialize";
        if (ads) ads->Initialize();
        logger.LogInfo("User properties started");
    } catch (const engine::tasks::OperationCanceledException&) {
        // The program is shutting down.
    } catch (const std::exception& e) {
        // For example, a throw in the service step reads "User properties start-up step
        // UserPropertiesService.Initialize failed: ...". Later steps are skipped, earlier ones are
        // not undone, and the task ends normally because the exception stops here.
        const std::string message = "User properties start-up step " + step + " failed: " + e.what();
        logger.LogError(message);
        engine::log::DebugLog::Error(message);
    }
}

}  // namespace game
