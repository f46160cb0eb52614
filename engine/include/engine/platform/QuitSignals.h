#pragma once
// SIGTERM and SIGINT as a request to quit in order, like a closed window: the handler only notes the
// signal, and the frame loop reads the note once a frame (FrameLoop::Run), so the quit runs on the
// main thread with its pause and its writes. The handler resets itself: a second signal ends the
// process at once, for a player who does not want to wait.
//
// Install once, at start, before a display is opened: the display library then leaves these two
// signals alone.
namespace engine::platform {

class QuitSignals {
  public:
    QuitSignals() = delete;

    // Throws std::runtime_error when a handler cannot be installed.
    static void Install();
    // The signal received since start (or the last Clear), or 0. Safe from any thread.
    static int Received();
    // Forgets a received signal (tests).
    static void Clear();
};

}  // namespace engine::platform
