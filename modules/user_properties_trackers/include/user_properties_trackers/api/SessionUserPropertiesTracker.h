#pragma once
// SessionUserPropertiesTracker ("Session"): publishes "session" (the current session number) and
// "time_spent_in_game" (the counted play time of all sessions, in seconds) from the session
// tracker. Initialize attaches it to SessionEnded, subscribes it as an analytics pre-processor and
// updates it once, as a delivered event would (the launch's events may have been delivered before
// it could attach); from then on every delivered analytics event, every save of the storage handler
// and every session end add the growth of the session's duration since the previous update. The
// first update after
// construction only takes its baseline; the next one, unless a pre-processed event has told the
// tracker the session number meanwhile, only takes that number (so the time between those two is
// not added). A smaller duration adds nothing and keeps the baseline; a completed session adds
// nothing; after a session end the next session counts from its start. Interruptions are never in
// the duration, so they are never added. The restored data is published again at start.
//
// The storage handler is held and not used. Main thread only; the analytics service holds the
// tracker by reference while subscribed, so Dispose (or destruction) ends the subscription.
#include <cstdint>
#include <memory>
#include <string>

#include "analytics_core/api/AnalyticsService.h"
#include "analytics_core/api/IAnalyticsPreProcessor.h"
#include "engine/core/IDisposable.h"
#include "engine/events/Event.h"
#include "session_tracker/api/SessionTracker.h"
#include "user_properties/api/TypedAbstractUserPropertiesTracker.h"
#include "user_properties/api/UserPropertiesService.h"
#include "user_properties/api/UserPropertiesStorageHandler.h"
#include "user_properties_trackers/data/SessionUserPropertiesData.h"
#include "value_logger/api/Logger.h"

namespace qmodules::user_properties_trackers {

class SessionUserPropertiesTracker final
    : public user_properties::TypedAbstractUserPropertiesTracker<SessionUserPropertiesData>,
      public analytics_core::IAnalyticsPreProcessor,
      public engine::IDisposable {
  public:
    static constexpr const char* SessionKey = "session";
    static constexpr const char* TimeSpentInGameKey = "time_spent_in_game";

    // Throws std::invalid_argument for a null session tracker or user-properties service.
    SessionUserPropertiesTracker(
        std::shared_ptr<session_tracker::SessionTracker> sessionTracker,
        std::shared_ptr<user_properties::UserPropertiesService> userPropertiesService,
        std::shared_ptr<user_properties::UserPropertiesStorageHandler> storageHandler,
        std::shared_ptr<analytics_core::AnalyticsService> analyticsService, bool isLoggingEnabled);
    ~SessionUserPropertiesTracker() override;

    std::string Name() const override { return "Session"; }

    std::int32_t Session() const { return Data.session; }
    // Stores the number and publishes it.
    void SetSession(std::int32_t value);
    float TimeSpentInGame() const { return Data.timeSpentInGame; }
    // Stores the time and publishes it.
    void SetTimeSpentInGame(float value);

    void OnBeforeJsonProcessing() override;
    void PreProcessEvent(analytics_core::AnalyticsEventData& eventData) override;
    void OnSessionEnded(const session_tracker::SessionDataSnapshot& sessionData);

    // Attaches OnSessionEnded, subscribes as a pre-processor and updates as for an event (once;
    // throws std::logic_error without an analytics service).
    void Initialize();
    void OnDataRestored() override;
    // Adds the time not yet added, then detaches from both sources.
    void Dispose() override;

  private:
    void UpdateTimeSpentInGame();
    void UpdateSessionCount();

    std::shared_ptr<user_properties::UserPropertiesService> _userPropertiesService;
    std::shared_ptr<user_properties::UserPropertiesStorageHandler> _storageHandler;
    std::shared_ptr<session_tracker::SessionTracker> _sessionTracker;
    value_logger::Logger _logger;
    std::shared_ptr<analytics_core::AnalyticsService> _analyticsService;
    std::shared_ptr<analytics_core::AnalyticsPreProcessorDisposable> _analyticsPreProcessorSubscription;
    engine::events::Subscription _sessionEndedSubscription;
    float _lastSessionDuration = 0;
    bool _isFirstTimeUpdate = true;
    std::int32_t _currentSessionNumber = 0;
};

class SessionUserPropertiesTrackerFactory {
  public:
    SessionUserPropertiesTrackerFactory() = delete;
    static std::shared_ptr<SessionUserPropertiesTracker> Create(
        std::shared_ptr<session_tracker::SessionTracker> sessionTracker,
        std::shared_ptr<user_properties::UserPropertiesService> userPropertiesService,
        std::shared_ptr<user_properties::UserPropertiesStorageHandler> storageHandler,
        std::shared_ptr<analytics_core::AnalyticsService> analyticsService, bool isLoggingEnabled) {
        return std::make_shared<SessionUserPropertiesTracker>(
            std::move(sessionTracker), std::move(userPropertiesService), std::move(storageHandler),
            std::move(analyticsService), isLoggingEnabled);
    }
};

}  // namespace qmodules::user_properties_trackers
