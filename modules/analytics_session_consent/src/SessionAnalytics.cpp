/*
 * Turns the tracker's session events into analytics events through two subscriptions, one for
 * starts and one for ends. Initialize makes both and Dispose ends both; the handlers keep no state
 * between sessions and work from the snapshot they are given.
 */
#include "analytics_session_consent/api/SessionAnalytics.h"

#include <cmath>
#include <limits>

#include "engine/core/MainThread.h"
#include "engine/core/NullReference.h"

namespace qmodules::analytics_session_consent {

using analytics_core::AnalyticsEventData;
using analytics_core::ConsumerType;

SessionAnalytics::SessionAnalytics(std::shared_ptr<session_tracker::SessionTracker> sessionTracker,
                                   std::shared_ptr<analytics_core::AnalyticsService> analyticsService,
                                   bool isLoggingEnabled)
    : _sessionTracker(std::move(sessionTracker)),
      _analyticsService(std::move(analyticsService)),
      _logger(value_logger::Logger::GetLogger<SessionAnalytics>(isLoggingEnabled)) {}

SessionAnalytics::~SessionAnalytics() = default;

void SessionAnalytics::Initialize() {
    ENGINE_ASSERT_MAIN_THREAD();
    // The first subscription doubles as the initialized flag, so there is no separate field to
    // keep in step.
    if (_started.IsActive()) return;
    // Resolved once ahead of both subscriptions, so a null tracker throws before either is made.
    auto& tracker = engine::Use(_sessionTracker, "SessionTracker");
    _started = tracker.SessionStarted.Add(
        [this](const session_tracker::SessionDataSnapshot& s) { OnSessionStarted(s); });
    _ended = tracker.SessionEnded.Add(
        [this](const session_tracker::SessionDataSnapshot& s) { OnSessionEnded(s); });
    _logger.LogInfo("SessionAnalytics initialized");
}

void SessionAnalytics::Dispose() {
    _logger.LogInfo("SessionAnalytics disposed");
    _started.Dispose();
    _ended.Dispose();
}

void SessionAnalytics::OnSessionStarted(const session_tracker::SessionDataSnapshot& sessionData) {
    // Session 1 sends two events, the first-launch one ahead of the ordinary start; later sessions
    // send just the start.
    if (sessionData.SessionNumber == 1) {
        _logger.LogInfo("First time launch detected");
        engine::Use(_analyticsService, "AnalyticsService")
            .TrackEvent(AnalyticsEventData("LAUNCH_FIRST_TIME"), ConsumerType::ProductAnalytics);
    }
    engine::Use(_analyticsService, "AnalyticsService")
        .TrackEvent(AnalyticsEventData("LAUNCH_SESSION_STARTED"), ConsumerType::ProductAnalytics);
}

void SessionAnalytics::OnSessionEnded(const session_tracker::SessionDataSnapshot& sessionData) {
    AnalyticsEventData event("LAUNCH_SESSION_COMPLETED");
    event.AddParameter("session_time", RoundSessionTime(sessionData.SessionDuration));
    event.AddParameter("session_number", sessionData.SessionNumber);
    engine::Use(_analyticsService, "AnalyticsService")
        .TrackEvent(std::move(event), ConsumerType::ProductAnalytics);
}

std::int32_t SessionAnalytics::RoundSessionTime(float seconds) {
    // NaN compares false with both limits below and would reach the integer cast, where the
    // behaviour is undefined.
    if (std::isnan(seconds)) return 0;
    // Clamped in double: the float nearest to the largest 32-bit integer lies above it.
    const double rounded = std::nearbyint(static_cast<double>(seconds));  // the default mode: halves to even
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    // Values at or beyond a limit, infinities included, return that limit, so the final cast is
    // always in range. For example 2.5 gives 2, 3.5 gives 4 and 3e9 gives 2147483647.
    if (rounded <= lowest) return std::numeric_limits<std::int32_t>::min();
    if (rounded >= highest) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

}  // namespace qmodules::analytics_session_consent
