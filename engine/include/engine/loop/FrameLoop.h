#pragma once
// FrameLoop: owns the scene and the scheduler and runs frames in this order:
//   1. platform events and input         (systems: OnPlatformEvents)
//   2. fixed steps, none at time scale 0  (fixed-step hooks, then systems: OnFixedStep)
//   3. start hooks of new components
//   4. per-frame hooks
//   5. task continuations due this frame
//   6. late per-frame hooks
//   7. tweens                              (systems: OnTweens)
//   8. render                              (systems: OnRender)
//   9. end-of-frame destruction
// Systems (physics, tweens, renderer, input) plug in through IFrameSystem. Exceptions from any
// phase are written to the debug log and the frame goes on. The thread that makes a loop is the
// main thread while the loop lives (see engine/core/MainThread.h); run it there.
//
// The loop also holds the application's pause and focus, as the platform reports them, and ends
// the application's life the way a phone does before it stops an application: every orderly quit
// (a closed window, SIGTERM or SIGINT, the frame limit, RequestQuit) first delivers the focus loss
// and the pause, and waits for the writes they start (see EndApplication).
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/Clock.h"
#include "engine/tasks/Scheduler.h"

namespace engine::loop {

class IFrameSystem {
  public:
    virtual ~IFrameSystem() = default;
    virtual void OnPlatformEvents() {}
    virtual void OnFixedStep(float /*step*/) {}
    virtual void OnTweens() {}
    virtual void OnRender() {}
    virtual void OnShutdown() {}
};

class FrameLoop {
  public:
    explicit FrameLoop(std::unique_ptr<IClock> clock);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    static FrameLoop* Current();

    Scene& GetScene() { return *_scene; }
    tasks::Scheduler& GetScheduler() { return *_scheduler; }

    // Systems are not owned; they run in the order added. One added during a frame first runs in
    // the next; one removed during a frame is not called again.
    void AddSystem(IFrameSystem* system);
    void RemoveSystem(IFrameSystem* system);

    // How long a quit waits for the work its pause started.
    static constexpr std::chrono::milliseconds kQuitTimeout{5000};

    void RunFrame();
    // Runs until RequestQuit(), a quit signal (engine/platform/QuitSignals.h) or, when
    // maxFrames >= 0, that many frames; then ends the application's life (EndApplication).
    void Run(long long maxFrames = -1);
    void RequestQuit() { _quit = true; }
    bool QuitRequested() const { return _quit; }

    // The application's pause (a minimised window) and focus, as the platform reports them. A
    // change is broadcast to the scene's pause or focus hooks; a report of the state already held
    // broadcasts nothing. The application starts focused and not paused.
    void SetApplicationPaused(bool paused);
    void SetApplicationFocused(bool focused);
    bool IsApplicationPaused() const { return _applicationPaused; }
    bool IsApplicationFocused() const { return _applicationFocused; }

    // The end of the application's life: the focus loss and then the pause are delivered (each
    // unless already so), then the background work they started (a store's writes) is waited for,
    // with what it hands back to the main thread run at once, for at most `timeout`; work still
    // outstanding then is logged by name. No frame runs meanwhile. Once per loop; call Shutdown
    // after it.
    void EndApplication(std::chrono::milliseconds timeout = kQuitTimeout);
    bool HasEnded() const { return _ended; }

    // Destroys the scene (destroy hooks run), ends pending waits and stops the systems. Idempotent;
    // the destructor calls it.
    void Shutdown();

  private:
    MainThreadScope _mainThread;  // first: outlives every other member
    std::unique_ptr<IClock> _clock;
    std::unique_ptr<tasks::Scheduler> _scheduler;
    std::unique_ptr<Scene> _scene;
    template <class Fn>
    void ForEachSystem(std::size_t count, Fn&& fn);

    std::vector<IFrameSystem*> _systems;  // null: removed during the frame being run
    int _walkingSystems = 0;
    bool _systemsRemoved = false;
    double _fixedAccumulator = 0;
    bool _quit = false;
    bool _applicationPaused = false;
    bool _applicationFocused = true;
    bool _ended = false;
    bool _shutDown = false;
    FrameLoop* _previous = nullptr;
};

}  // namespace engine::loop
