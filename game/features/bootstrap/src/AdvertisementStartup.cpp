/*
 * Runs the advertising start-up as one coroutine with two separate failure zones: trouble in the
 * ad-quality library is reported and passed over, while trouble from the mediation library onwards
 * ends the sequence. Failures inside either zone are reported and not rethrown, so the returned
 * task still completes normally.
 */
#include "bootstrap/AdvertisementStartup.h"

#include <exception>
#include <string>

#include "ads_analytics/api/AdsAnalytics.h"
#include "ads_core/api/AdvertisementService.h"
#include "ads_proxy/api/MediationAdvertisementProxy.h"
#include "ads_quality/api/AdQualityService.h"
#include "engine/log/DebugLog.h"
#include "engine/tasks/CancellationToken.h"
#include "value_logger/api/Logger.h"

namespace game {

namespace {
// Writes to both the named logger and the debug log, so the message appears in each.
void Report(const qmodules::value_logger::Logger& logger, const std::string& message) {
    logger.LogError(message);
    engine::log::DebugLog::Error(message);
}
}  // namespace

engine::tasks::Task<void> AdvertisementStartup::RunAsync(
    std::shared_ptr<qmodules::service_locator::AbstractContext> context, bool hasUserConsent) {
    const auto logger = qmodules::value_logger::Logger::GetLogger<AdvertisementStartup>();
    auto service = context->Get<qmodules::ads_core::AdvertisementService>();
    auto proxy = context->Get<qmodules::ads_proxy::MediationAdvertisementProxy>();
    // Both are needed for any later step, so a missing one ends the start-up without a message.
    // These lookups stand outside the try blocks, and an exception from them leaves through the
    // task.
    if (!service || !proxy) co_return;
    auto adQuality = context->Get<qmodules::ads_quality::AdQualityService>();
    auto adsAnalytics = context->Get<qmodules::ads_analytics::AdsAnalytics>();

    try {
        if (adQuality && !co_await adQuality->InitializeAsync())
            Report(logger, "The ad-quality library did not start");
    } catch (const engine::tasks::OperationCanceledException&) {
        // Ends the whole start-up, unlike the handler below, after which the mediation step still
        // runs.
        co_return;  // the program is shutting down
    } catch (const std::exception& e) {
        Report(logger,
               std::string("Advertising start-up step AdQualityService.InitializeAsync failed: ") + e.what());
    }

    // Updated before each call so the handler can name the culprit: an exception from the
    // analytics gives "Advertising start-up step AdsAnalytics.Initialize failed: " and its text.
    std::string step = "MediationAdvertisementProxy.InitializeAsync";
    try {
        if (!co_await proxy->InitializeAsync(hasUserConsent)) {
            Report(logger, "The ad-mediation library did not start; no ads are loaded");
            co_return;
        }
        step = "AdsAnalytics.Initialize";
        // The analytics are attached before the service starts, so that they are in place for its
        // first ad loads.
        if (adsAnalytics) adsAnalytics->Initialize();
        step = "AdvertisementService.Initialize";
        service->Initialize(proxy);
        logger.LogInfo("Advertising started");
    } catch (const engine::tasks::OperationCanceledException&) {
        // The program is shutting down.
    } catch (const std::exception& e) {
        Report(logger, "Advertising start-up step " + step + " failed: " + e.what());
    }
}

}  // namespace game
