#pragma once
// SessionAnalytics: turns the session tracker's starts and ends into analytics events for the
// product-analytics service: "LAUNCH_FIRST_TIME" (before the start of session 1),
// "LAUNCH_SESSION_STARTED", and "LAUNCH_SESSION_COMPLETED" with "session_time" (whole seconds,
// halves to even) and "session_number". Inert until Initialize. Either service may be null (one
// missing from the context): Initialize then fails on the tracker, a handler on the analytics
// service, with engine::NullReferenceError, which a handler passes on to whoever raised the
// session event. Main thread only.
#include <cstdint>
#include <memory>

#include "analytics_core/api/AnalyticsService.h"
#include "engine/core/IDisposable.h"
#include "engine/events/Event.h"
#include "session_tracker/api/SessionTracker.h"
#include "value_logger/api/Logger.h"

namespace qmodules::analytics_session_consent {

class SessionAnalytics final : public engine::IDisposable {
  public:
    SessionAnalytics(std::shared_ptr<session_tracker::SessionTracker> sessionTracker,
                     std::shared_ptr<analytics_core::AnalyticsService> analyticsService,
                     bool isLoggingEnabled);
    ~SessionAnalytics() override;

    // Attaches to SessionStarted, then SessionEnded. A second call changes nothing.
    void Initialize();
    void Dispose() override;

    void OnSessionStarted(const session_tracker::SessionDataSnapshot& sessionData);
    void OnSessionEnded(const session_tracker::SessionDataSnapshot& sessionData);

    // The whole seconds nearest to `seconds`, a half going to the even neighbour; the range is
    // clamped to that of a 32-bit integer first, and NaN gives 0.
    static std::int32_t RoundSessionTime(float seconds);

  private:
    std::shared_ptr<session_tracker::SessionTracker> _sessionTracker;
    std::shared_ptr<analytics_core::AnalyticsService> _analyticsService;
    value_logger::Logger _logger;
    engine::events::Subscription _started;
    engine::events::Subscription _ended;
};

class SessionAnalyticsFactory {
  public:
    SessionAnalyticsFactory() = delete;
    static std::shared_ptr<SessionAnalytics> Create(
        std::shared_ptr<session_tracker::SessionTracker> sessionTracker,
        std::shared_ptr<analytics_core::AnalyticsService> analyticsService, bool isLoggingEnabled) {
        return std::make_shared<SessionAnalytics>(std::move(sessionTracker), std::move(analyticsService),
                                                  isLoggingEnabled);
    }
};

}  // namespace qmodules::analytics_session_consent
