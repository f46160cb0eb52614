/*
 * Subscribes to the advertisement service and maps each incoming state or revenue notice to an
 * analytics event. The three state events share one handler, which picks the event by state and
 * takes the ad type from the arguments, while revenue has its own handler. Both finish in Track,
 * the single place that calls the analytics service and contains its exceptions. Initialize must
 * run first, and after Dispose it can attach again.
 */
#include "ads_analytics/api/AdsAnalytics.h"

#include <cctype>
#include <stdexcept>
#include "engine/core/MainThread.h"

namespace qmodules::ads_analytics {

using ads_core::AdState;
using ads_core::AdType;
using analytics_core::AnalyticsEventData;
using analytics_core::ConsumerType;

AdsAnalytics::AdsAnalytics(std::shared_ptr<ads_core::AdvertisementService> advertisementService,
                           std::shared_ptr<analytics_core::AnalyticsService> analyticsService,
                           bool isLoggingEnabled)
    : _advertisementService(std::move(advertisementService)),
      _analyticsService(std::move(analyticsService)),
      _logger(value_logger::Logger::GetLogger<AdsAnalytics>(isLoggingEnabled)) {}

void AdsAnalytics::Initialize() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_advertisementService) throw std::logic_error("AdsAnalytics needs the AdvertisementService");
    if (!_analyticsService) throw std::logic_error("AdsAnalytics needs the AnalyticsService");
    // IsAttached looks at the first subscription alone, which is enough because all four are set
    // together here and released together in Dispose.
    if (IsAttached()) {
        _logger.LogWarning("AdsAnalytics is already attached");
        return;
    }
    // The handlers capture this, so the subscriptions must not outlive the object; holding them as
    // members ties the two together.
    auto onState = [this](const ads_core::AdStateChangedEventArgs& e) { OnAdStateChanged(e); };
    _subscriptions[0] = _advertisementService->OnInterstitialAdStateChanged.Add(onState);
    _subscriptions[1] = _advertisementService->OnRewardedAdStateChanged.Add(onState);
    _subscriptions[2] = _advertisementService->OnBannerAdStateChanged.Add(onState);
    _subscriptions[3] = _advertisementService->OnAdRevenue.Add(
        [this](const ads_core::AdRevenueEventArgs& e) { OnAdRevenue(e); });
}

void AdsAnalytics::Dispose() {
    _logger.LogInfo("AdsAnalytics disposed");
    for (auto& subscription : _subscriptions) subscription.Dispose();
}

// Covers values outside the enum as well: the switch falls through to the name lookup, and an
// empty name gives way to the number, so -1 becomes "-1".
std::string AdsAnalytics::GetAdTypeText(AdType adType) {
    switch (adType) {
        case AdType::Interstitial:
            return "interstitial";
        case AdType::Rewarded:
            return "rewarded";
        case AdType::Banner:
            return "banner";
    }
    std::string text(ads_core::EnumName(adType));
    if (text.empty()) text = std::to_string(static_cast<std::int32_t>(adType));
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char may hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void AdsAnalytics::OnAdRevenue(const ads_core::AdRevenueEventArgs& eventArgs) {
    const ads_core::AdInfo& info = eventArgs.AdInfo();
    AnalyticsEventData eventData(ImpressionEvent);
    eventData.AddParameter("ad_platform", std::string("AdMediation"));
    eventData.AddParameter("ad_source", info.NetworkName());
    eventData.AddParameter("ad_unit_name", info.AdUnitIdentifier());
    eventData.AddParameter("ad_format", info.AdFormat());
    // Passed on as the number it is, not as text, so the backend receives an amount it can sum.
    eventData.AddParameter("value", info.Revenue());
    eventData.AddParameter("currency", std::string("USD"));
    Track(std::move(eventData), ConsumerType::AppAnalytics);
}

void AdsAnalytics::OnAdStateChanged(const ads_core::AdStateChangedEventArgs& eventArgs) {
    const ads_core::AdInfo& info = eventArgs.AdInfo();
    switch (eventArgs.State()) {
        case AdState::LoadFailed:
        case AdState::DisplayFailed:
        // The braces give eventData its own scope; without them the later case labels would jump
        // past its initialization, which does not compile.
        case AdState::NoFill: {
            const char* reason = eventArgs.State() == AdState::LoadFailed      ? "Load failed"
                                 : eventArgs.State() == AdState::DisplayFailed ? "Display failed"
                                                                               : "No fill";
            AnalyticsEventData eventData(FailedEvent);
            eventData.AddParameter("placement", info.Placement());
            eventData.AddParameter("type", GetAdTypeText(info.AdType()));
            // The service's own message wins, and the fixed text is used only when that is empty:
            // a LoadFailed with "Network timeout" reports that, and one with no message reports
            // "Load failed".
            eventData.AddParameter(
                "reason", eventArgs.ErrorMessage().empty() ? std::string(reason) : eventArgs.ErrorMessage());
            Track(std::move(eventData), ConsumerType::ProductAnalytics);
            break;
        }
        case AdState::Displayed: {
            AnalyticsEventData eventData(StartedEvent);
            eventData.AddParameter("placement", info.Placement());
            eventData.AddParameter("type", GetAdTypeText(info.AdType()));
            Track(std::move(eventData), ConsumerType::ProductAnalytics);
            break;
        }
        case AdState::Hidden: {
            AnalyticsEventData eventData(WatchedEvent);
            eventData.AddParameter("placement", info.Placement());
            eventData.AddParameter("type", GetAdTypeText(info.AdType()));
            eventData.AddParameter("precision", info.RevenuePrecision());
            eventData.AddParameter("revenue", info.Revenue());
            // The targets are combined as flags, so a single call reaches both services with the
            // same data.
            Track(std::move(eventData), ConsumerType::Attribution | ConsumerType::ProductAnalytics);
            break;
        }
        // Listed one by one in place of a default, so a compiler that checks enum switches can
        // point out a newly added state.
        case AdState::Loaded:
        case AdState::Clicked:
        case AdState::Rewarded:
        case AdState::Expanded:
        case AdState::Collapsed:
            break;
    }
}

void AdsAnalytics::Track(AnalyticsEventData eventData, ConsumerType targets) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Copied before the event is moved into TrackEvent, since the catch block still needs the name
    // for its log line.
    const std::string name = eventData.EventName();
    try {
        _analyticsService->TrackEvent(std::move(eventData), targets);
    } catch (const std::exception& e) {
        _logger.LogError("Event {0} was not tracked: {1}", name, e.what());
    }
}

}  // namespace qmodules::ads_analytics
