#pragma once
// SessionTracker: numbered sessions that survive restarts. Initialize closes a session the stored
// record left open (raising SessionEnded for it), starts the next one and counts play time frame by
// frame (at most maxDeltaMs per frame). A pause or a focus loss (one shared flag) interrupts the
// session; a return within maxInterruptionSeconds continues it, a later one ends it and starts a
// new one, and frames that keep running through a longer interruption end it at once. While a
// natural interruption is held, time counts through interruptions and without the per-frame cap.
//
// The record lives in the ISessionData given to Initialize; the tracker asks it to save at every
// start and end, at the closing of an open stored session, and when an interruption begins.
// Handlers of SessionStarted and SessionEnded run synchronously, in the order they were added.
// Main thread only; the per-frame loop runs on the frame loop.
#include <cstdint>
#include <memory>
#include <string_view>

#include "application_flow_tracker/api/FlowTracker.h"
#include "application_flow_tracker/api/IFocusSubscription.h"
#include "application_flow_tracker/api/IPauseSubscription.h"
#include "engine/core/IDisposable.h"
#include "engine/events/Event.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"
#include "session_data/api/ISessionData.h"
#include "session_tracker/api/SessionClocks.h"
#include "session_tracker/configuration/SessionTrackerConfiguration.h"
#include "session_tracker/data/SessionDataSnapshot.h"
#include "value_logger/api/Logger.h"

namespace qmodules::session_tracker {

class SessionTracker;

// Held while time should count through interruptions; disposing it ends that.
class NaturalInterruption final : public engine::IDisposable {
  public:
    explicit NaturalInterruption(SessionTracker* sessionTracker) : _sessionTracker(sessionTracker) {}
    void Dispose() override;

  private:
    SessionTracker* _sessionTracker;
};

class SessionTracker final : public engine::IDisposable,
                             public application_flow_tracker::IPauseSubscription,
                             public application_flow_tracker::IFocusSubscription {
  public:
    using SessionEvent = engine::events::Event<const SessionDataSnapshot&>;

    SessionTracker(std::shared_ptr<application_flow_tracker::FlowTracker> flowTracker,
                   SessionTrackerConfiguration configuration, SessionClocks clocks = SessionClocks::Engine());
    ~SessionTracker() override;
    SessionTracker(const SessionTracker&) = delete;
    SessionTracker& operator=(const SessionTracker&) = delete;

    // Called once, on the frame loop. Throws std::invalid_argument for a null record and
    // std::logic_error when called again.
    void Initialize(std::shared_ptr<session_data::ISessionData> sessionData);
    SessionDataSnapshot GetSessionData() const;

    engine::tasks::Task<void> HandlePauseAsync(bool isPaused) override;
    engine::tasks::Task<void> HandleFocusAsync(bool hasFocus) override;

    NaturalInterruption StartNaturalInterruption();
    void CompleteNaturalInterruption() { _isNaturalInterruption = false; }

    // Ends the subscriptions, ends an active session (raising SessionEnded) and stops the loop.
    void Dispose() override;

    SessionEvent SessionStarted;
    SessionEvent SessionEnded;

    const value_logger::Logger& Logger() const { return _logger; }
    bool IsSessionActive() const { return _isSessionActive; }
    bool IsInterrupted() const { return _isInterrupted; }

  private:
    void CloseUnfinishedSession();
    void StartSession();
    void EndSession();
    void FrameStep();
    engine::tasks::Task<void> UpdateLoopAsync(engine::tasks::CancellationToken token);
    void HandleInterruptionChange(bool isInterrupted, std::string_view type);
    bool TryRestoreSessionAfterPause(double pauseDurationSeconds);
    void Raise(SessionEvent& event);

    std::shared_ptr<application_flow_tracker::FlowTracker> _flowTracker;
    value_logger::Logger _logger;
    SessionTrackerConfiguration _configuration;
    SessionClocks _clocks;
    std::shared_ptr<session_data::ISessionData> _sessionData;
    std::shared_ptr<engine::IDisposable> _pauseSubscription;
    std::shared_ptr<engine::IDisposable> _focusSubscription;
    std::unique_ptr<engine::tasks::CancellationTokenSource> _updateLoopCancellationTokenSource;
    std::int64_t _lastUpdateTimeUtc = 0;
    bool _isNaturalInterruption = false;
    double _interruptionStartTime = 0;
    bool _isInterrupted = false;
    bool _isSessionActive = false;
};

}  // namespace qmodules::session_tracker
