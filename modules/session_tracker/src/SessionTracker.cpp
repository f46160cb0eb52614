#include "session_tracker/api/SessionTracker.h"

#include <cctype>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/tasks/Awaiters.h"

namespace qmodules::session_tracker {

using application_flow_tracker::ImportanceLevel;

SessionClocks SessionClocks::Engine() {
    return SessionClocks{[] { return engine::Time::WallClockUnixMilliseconds(); },
                         [] { return engine::Time::RealtimeSinceStartup(); }};
}

// Clearing the pointer makes a second Dispose on the same handle do nothing.
void NaturalInterruption::Dispose() {
    if (_sessionTracker) _sessionTracker->CompleteNaturalInterruption();
    _sessionTracker = nullptr;
}

SessionTracker::SessionTracker(std::shared_ptr<application_flow_tracker::FlowTracker> flowTracker,
                               SessionTrackerConfiguration configuration, SessionClocks clocks)
    : _flowTracker(std::move(flowTracker)),
      _logger(value_logger::Logger::GetLogger<SessionTracker>(configuration.IsLoggingEnabled())),
      _configuration(configuration),
      _clocks(std::move(clocks)),
      _updateLoopCancellationTokenSource(std::make_unique<engine::tasks::CancellationTokenSource>()) {
    if (!_flowTracker) throw std::invalid_argument("SessionTracker needs a FlowTracker");
    // Both functions are called later without a check, so an empty one is refused here.
    if (!_clocks.utcNowMilliseconds || !_clocks.realtimeSinceStartup)
        throw std::invalid_argument("SessionTracker needs both clocks");
}

// Unlike Dispose, this neither ends the session nor raises an event: an active session stays open
// in the record, and the next Initialize on that record closes it.
SessionTracker::~SessionTracker() {
    // Ends the loop inside Cancel, before any member goes away.
    if (_updateLoopCancellationTokenSource) _updateLoopCancellationTokenSource->Cancel();
    // The subscriptions were given a reference to this object, so they must end before it does.
    if (_pauseSubscription) _pauseSubscription->Dispose();
    if (_focusSubscription) _focusSubscription->Dispose();
}

// A null record or a second call throws before any state changes. Dispose keeps the record, so a
// disposed tracker cannot be initialized again.
void SessionTracker::Initialize(std::shared_ptr<session_data::ISessionData> sessionData) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!sessionData) throw std::invalid_argument("SessionTracker needs a session record");
    if (_sessionData) throw std::logic_error("SessionTracker is already initialized");
    _logger.LogInfo("Initializing session tracker");
    _sessionData = std::move(sessionData);
    _isNaturalInterruption = false;
    _isInterrupted = false;
    _isSessionActive = false;
    _interruptionStartTime = 0;
    _lastUpdateTimeUtc = _clocks.utcNowMilliseconds();
    _pauseSubscription = _flowTracker->SubscribePause(ImportanceLevel::High, *this);
    _focusSubscription = _flowTracker->SubscribeFocus(ImportanceLevel::High, *this);
    // The order matters: StartSession overwrites the number and completed flag that the closing
    // step reads. An open record 4 gives "ended 4", then "started 5".
    CloseUnfinishedSession();
    StartSession();
    // A listener may have called Dispose during the events just raised; the source is then null
    // and no loop starts.
    if (_updateLoopCancellationTokenSource) {
        engine::tasks::Forget(UpdateLoopAsync(_updateLoopCancellationTokenSource->Token()));
    }
}

// Before Initialize this gives a default snapshot, with number 0 and no start time.
SessionDataSnapshot SessionTracker::GetSessionData() const {
    ENGINE_ASSERT_MAIN_THREAD();
    return _sessionData ? SessionDataSnapshot(*_sessionData) : SessionDataSnapshot();
}

// Needs a record. The snapshot is taken only when someone listens, and shows the record as it is
// at this moment.
void SessionTracker::Raise(SessionEvent& event) {
    if (event.Empty()) return;
    event.Invoke(SessionDataSnapshot(*_sessionData));
}

void SessionTracker::CloseUnfinishedSession() {
    auto& data = *_sessionData;
    // A number of 0 or less means that no session was ever recorded, so there is nothing to close.
    if (data.GetSessionNumber() <= 0 || data.GetIsCompleted()) return;
    _logger.LogInfo("Found incomplete session {0}, marking it as completed", data.GetSessionNumber());
    data.SetIsCompleted(true);
    // An end time already in the record is kept; the present time only fills a missing one.
    if (data.GetEndTimeUtc() <= 0) data.SetEndTimeUtc(_clocks.utcNowMilliseconds());
    data.RequestSave();
    Raise(SessionEnded);
}

void SessionTracker::StartSession() {
    if (_isSessionActive) {
        _logger.LogWarning("Attempted to start a session when one is already active");
        return;
    }
    _logger.LogInfo("Starting new session");
    auto& data = *_sessionData;
    // A record at the very end of the range stays there rather than overflowing.
    const std::int32_t number = data.GetSessionNumber();
    data.SetSessionNumber(number < std::numeric_limits<std::int32_t>::max() ? number + 1 : number);
    data.SetIsCompleted(false);
    data.SetSessionDuration(0);
    data.SetStartTimeUtc(_clocks.utcNowMilliseconds());
    data.SetEndTimeUtc(0);
    // Counting begins at the very reading stored as the start, so the first frame neither loses
    // nor gains time.
    _lastUpdateTimeUtc = data.GetStartTimeUtc();
    _isSessionActive = true;
    data.RequestSave();
    _logger.LogInfo("Session {0} started", data.GetSessionNumber());
    Raise(SessionStarted);
}

void SessionTracker::EndSession() {
    if (!_isSessionActive) {
        _logger.LogWarning("Attempted to end a session when none is active");
        return;
    }
    auto& data = *_sessionData;
    _logger.LogInfo("Ending session {0}", data.GetSessionNumber());
    // Cleared before the event, so a listener that calls Dispose does not end the same session
    // twice.
    _isSessionActive = false;
    data.SetIsCompleted(true);
    data.SetEndTimeUtc(_clocks.utcNowMilliseconds());
    data.RequestSave();
    Raise(SessionEnded);
}

// Takes a step before each wait. Cancelling during the wait arrives as an exception, caught here
// so that the task finishes normally instead of failing.
engine::tasks::Task<void> SessionTracker::UpdateLoopAsync(engine::tasks::CancellationToken token) {
    while (!token.IsCancellationRequested()) {
        FrameStep();
        try {
            co_await engine::tasks::NextFrame(token);
        } catch (const engine::tasks::OperationCanceledException&) {
            co_return;
        }
    }
}

void SessionTracker::FrameStep() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_isSessionActive) return;
    // Time counts when nothing interrupts, and also through an interruption while a natural one is
    // held.
    if (!_isInterrupted || _isNaturalInterruption) {
        const std::int64_t now = _clocks.utcNowMilliseconds();
        std::int64_t delta = now - _lastUpdateTimeUtc;
        // A wall clock that was set back adds nothing; the new reading still becomes the base for
        // the next frame.
        if (delta < 0) delta = 0;
        // With the default cap a 12 s gap adds 5 s, but the full 12 s during a natural
        // interruption.
        if (delta > _configuration.MaxDeltaMs() && !_isNaturalInterruption)
            delta = _configuration.MaxDeltaMs();
        auto& data = *_sessionData;
        data.SetSessionDuration(data.GetSessionDuration() + static_cast<float>(delta) / 1000.0f);
        _lastUpdateTimeUtc = now;
        return;
    }
    const float interrupted = static_cast<float>(_clocks.realtimeSinceStartup() - _interruptionStartTime);
    // The limit itself is still allowed: at 300 s the session stays, at 310 s it ends. The
    // interruption flag stays set, so the later return starts a new session.
    if (interrupted > static_cast<float>(_configuration.MaxInterruptionSeconds())) {
        _logger.LogInfo("Interruption exceeded maximum allowed time, ending session");
        EndSession();
    }
}

engine::tasks::Task<void> SessionTracker::HandlePauseAsync(bool isPaused) {
    // Only a change of the shared flag gets through: a pause after a focus loss is ignored, and
    // whichever return comes first ends the interruption.
    if (isPaused != _isInterrupted) HandleInterruptionChange(isPaused, "pause");
    return engine::tasks::CompletedTask();
}

engine::tasks::Task<void> SessionTracker::HandleFocusAsync(bool hasFocus) {
    if (!hasFocus != _isInterrupted) HandleInterruptionChange(!hasFocus, "focus");
    return engine::tasks::CompletedTask();
}

void SessionTracker::HandleInterruptionChange(bool isInterrupted, std::string_view type) {
    if (!_sessionData) return;  // a change before Initialize has nothing to interrupt
    _isInterrupted = isInterrupted;
    if (isInterrupted) {
        // No start time is recorded without a session, so the return then sees a length of 0.
        if (!_isSessionActive) return;
        _logger.LogInfo("{0}, session timer paused",
                        type == "focus" ? "Application lost focus" : "Application paused");
        _interruptionStartTime = _clocks.realtimeSinceStartup();
        // Frame steps request no save, so the play time counted so far is handed over for saving
        // here.
        _sessionData->RequestSave();
        return;
    }
    const double length =
        _interruptionStartTime > 0 ? _clocks.realtimeSinceStartup() - _interruptionStartTime : 0.0;
    if (_isSessionActive) {
        // Catches an interruption during which no frames ran, so that FrameStep could not end the
        // session.
        if (length > static_cast<double>(_configuration.MaxInterruptionSeconds())) {
            std::string name(type);
            // Makes "pause" into "Pause". The cast is needed because toupper is undefined for
            // negative char values.
            if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            _logger.LogInfo(
                "{0} duration exceeded maximum allowed time ({1} seconds), ending session and starting a new "
                "one",
                name, _configuration.MaxInterruptionSeconds());
            // StartSession refuses to run while a session is active, so the old one must end
            // first.
            EndSession();
            StartSession();
        } else {
            _logger.LogInfo("Application resumed with active session");
        }
    } else if (!TryRestoreSessionAfterPause(length)) {
        _logger.LogInfo("Application resumed, starting a new session");
        StartSession();
    }
    _interruptionStartTime = 0;
    // Moves the base past the time away; otherwise the first frame after a 100 s pause would add
    // the 5 s cap as play.
    _lastUpdateTimeUtc = _clocks.utcNowMilliseconds();
}

// Takes up the recorded session again under its old number and without an event, provided it is
// still open and the pause was within the limit.
bool SessionTracker::TryRestoreSessionAfterPause(double pauseDurationSeconds) {
    auto& data = *_sessionData;
    if (pauseDurationSeconds > static_cast<double>(_configuration.MaxInterruptionSeconds()) ||
        data.GetSessionNumber() <= 0 || data.GetIsCompleted()) {
        return false;
    }
    _logger.LogInfo("Restoring session {0} after pause", data.GetSessionNumber());
    _isSessionActive = true;
    _lastUpdateTimeUtc = _clocks.utcNowMilliseconds();
    if (data.GetStartTimeUtc() <= 0) {
        _logger.LogWarning("Invalid start timestamp for session {0}, setting to current time",
                           data.GetSessionNumber());
        data.SetStartTimeUtc(_clocks.utcNowMilliseconds());
        data.RequestSave();
    }
    return true;
}

// This is a flag, not a count: a second call while one is held changes nothing.
NaturalInterruption SessionTracker::StartNaturalInterruption() {
    _isNaturalInterruption = true;
    return NaturalInterruption(this);
}

void SessionTracker::Dispose() {
    ENGINE_ASSERT_MAIN_THREAD();
    // Subscriptions end first, so no pause or focus change can arrive while the session is being
    // closed. With the pointers cleared and the session inactive, a second call has nothing left
    // to do.
    if (_pauseSubscription) _pauseSubscription->Dispose();
    if (_focusSubscription) _focusSubscription->Dispose();
    _pauseSubscription = nullptr;
    _focusSubscription = nullptr;
    if (_isSessionActive) EndSession();
    if (_updateLoopCancellationTokenSource) {
        if (!_updateLoopCancellationTokenSource->IsCancellationRequested())
            _updateLoopCancellationTokenSource->Cancel();
        _updateLoopCancellationTokenSource->Dispose();
        _updateLoopCancellationTokenSource = nullptr;
    }
}

}  // namespace qmodules::session_tracker
