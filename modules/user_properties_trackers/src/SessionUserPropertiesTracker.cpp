/*
 * Keeps a running total of play time by adding the differences between readings of the session's
 * duration. _lastSessionDuration is the baseline for the next difference and _currentSessionNumber
 * the session number last seen; a difference is added only while the numbers match. Events, saves
 * and Dispose go through UpdateTimeSpentInGame, while a session end is settled from its own
 * snapshot. New values pass through the setters, which write Data and publish in one step.
 */
#include "user_properties_trackers/api/SessionUserPropertiesTracker.h"

#include <stdexcept>
#include "engine/core/MainThread.h"

namespace qmodules::user_properties_trackers {

SessionUserPropertiesTracker::SessionUserPropertiesTracker(
    std::shared_ptr<session_tracker::SessionTracker> sessionTracker,
    std::shared_ptr<user_properties::UserPropertiesService> userPropertiesService,
    std::shared_ptr<user_properties::UserPropertiesStorageHandler> storageHandler,
    std::shared_ptr<analytics_core::AnalyticsService> analyticsService, bool isLoggingEnabled)
    : _userPropertiesService(std::move(userPropertiesService)),
      _storageHandler(std::move(storageHandler)),
      _sessionTracker(std::move(sessionTracker)),
      _logger(value_logger::Logger::GetLogger<SessionUserPropertiesTracker>(isLoggingEnabled)),
      _analyticsService(std::move(analyticsService)) {
    if (!_sessionTracker || !_userPropertiesService)
        throw std::invalid_argument(
            "SessionUserPropertiesTracker needs a SessionTracker and a UserPropertiesService");
}

SessionUserPropertiesTracker::~SessionUserPropertiesTracker() {
    // Unlike Dispose, this adds no outstanding time; it only ends the service's reference to this
    // object.
    if (_analyticsPreProcessorSubscription) _analyticsPreProcessorSubscription->Dispose();
}

void SessionUserPropertiesTracker::SetSession(std::int32_t value) {
    Data.session = value;
    _userPropertiesService->SetUserProperty(SessionKey, value);
}

void SessionUserPropertiesTracker::SetTimeSpentInGame(float value) {
    Data.timeSpentInGame = value;
    _userPropertiesService->SetUserProperty(TimeSpentInGameKey, value);
}

void SessionUserPropertiesTracker::UpdateTimeSpentInGame() {
    ENGINE_ASSERT_MAIN_THREAD();
    const auto snapshot = _sessionTracker->GetSessionData();
    // OnSessionEnded settles an ended session and sets the baseline to 0, so without this return
    // its whole duration could be added a second time.
    if (snapshot.IsCompleted) return;
    if (_isFirstTimeUpdate) {
        _lastSessionDuration = snapshot.SessionDuration;
        _isFirstTimeUpdate = false;
        return;
    }
    if (snapshot.SessionNumber == _currentSessionNumber) {
        const float delta = snapshot.SessionDuration - _lastSessionDuration;
        // With a baseline of 10 and a duration of 12.5, 2.5 is added and 12.5 becomes the
        // baseline; another reading of 12.5 gives 0 and publishes nothing.
        if (delta <= 0) return;
        SetTimeSpentInGame(Data.timeSpentInGame + delta);
    } else {
        _currentSessionNumber = snapshot.SessionNumber;
    }
    _lastSessionDuration = snapshot.SessionDuration;
}

void SessionUserPropertiesTracker::UpdateSessionCount() {
    const auto snapshot = _sessionTracker->GetSessionData();
    // Taken before the comparison: after a restore Data.session may already hold this number, and
    // the time update still needs _currentSessionNumber to match.
    _currentSessionNumber = snapshot.SessionNumber;
    if (_currentSessionNumber == Data.session) return;
    _logger.LogInfo("Updating session count from {0} to {1}", Data.session, _currentSessionNumber);
    SetSession(_currentSessionNumber);
}

void SessionUserPropertiesTracker::OnBeforeJsonProcessing() {
    UpdateTimeSpentInGame();
}

void SessionUserPropertiesTracker::PreProcessEvent(analytics_core::AnalyticsEventData&) {
    // The time is compared with the session number left by the previous update; only then is the
    // new number taken.
    UpdateTimeSpentInGame();
    UpdateSessionCount();
}

void SessionUserPropertiesTracker::OnSessionEnded(const session_tracker::SessionDataSnapshot& sessionData) {
    _logger.LogInfo("Session ended event received. Session number: {0}, duration: {1} seconds",
                    sessionData.SessionNumber, sessionData.SessionDuration);
    // Uses the snapshot handed over, because UpdateTimeSpentInGame adds nothing once the tracker
    // reports the session as completed.
    if (sessionData.SessionDuration > 0 && sessionData.SessionNumber == _currentSessionNumber) {
        const float delta = sessionData.SessionDuration - _lastSessionDuration;
        if (delta > 0) {
            _logger.LogInfo("Adding final session time of {0} seconds to total time spent", delta);
            SetTimeSpentInGame(Data.timeSpentInGame + delta);
        }
    }
    _lastSessionDuration = 0;
}

void SessionUserPropertiesTracker::Initialize() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_analyticsService) throw std::logic_error("SessionUserPropertiesTracker has no AnalyticsService");
    if (_analyticsPreProcessorSubscription) return;
    _sessionEndedSubscription = _sessionTracker->SessionEnded.Add(
        [this](const session_tracker::SessionDataSnapshot& sessionData) { OnSessionEnded(sessionData); });
    _analyticsPreProcessorSubscription = _analyticsService->SubscribeAnalyticsPreProcessor(*this);
    // Attached after the launch's events were delivered: take the baseline and the session number
    // now, as one of those events would have.
    UpdateTimeSpentInGame();
    // With the number known, the next update can add time: a baseline of 2 seconds here and an
    // event at 10 seconds add 8.
    UpdateSessionCount();
}

void SessionUserPropertiesTracker::OnDataRestored() {
    _userPropertiesService->SetUserProperty(SessionKey, Data.session);
    _userPropertiesService->SetUserProperty(TimeSpentInGameKey, Data.timeSpentInGame);
}

void SessionUserPropertiesTracker::Dispose() {
    UpdateTimeSpentInGame();
    _sessionEndedSubscription.Dispose();
    if (_analyticsPreProcessorSubscription) _analyticsPreProcessorSubscription->Dispose();
    // Null marks the tracker as detached, so Initialize can attach again and the destructor has
    // nothing left to dispose.
    _analyticsPreProcessorSubscription = nullptr;
}

}  // namespace qmodules::user_properties_trackers
