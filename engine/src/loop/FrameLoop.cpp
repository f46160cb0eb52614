/*
 * Runs the application frame by frame: RunFrame advances the shared TimeState, then takes the
 * scene, the scheduler and the registered systems through a fixed order of phases. Run repeats
 * this until a quit, a signal or the frame limit, then calls EndApplication, which unfocuses and
 * pauses the application and waits a bounded time for external work. Shutdown, which the
 * destructor also calls, clears the scene and tells the systems. Systems are held as plain
 * pointers and not owned, so each must outlive its registration.
 */
#include "engine/loop/FrameLoop.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/MainThread.h"
#include "engine/log/DebugLog.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/UtcClock.h"

namespace engine::loop {
namespace {
FrameLoop* g_current = nullptr;

// An exception ends only the call it came from; wrapped around each system's hook, it lets the
// others still run.
template <class Fn>
void Guarded(const char* phase, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        log::DebugLog::Exception(std::string(phase) + ": " + e.what());
    } catch (...) {
        log::DebugLog::Exception(std::string(phase) + ": unknown exception");
    }
}
}  // namespace

FrameLoop::FrameLoop(std::unique_ptr<IClock> clock)
    : _clock(std::move(clock)),
      _scheduler(std::make_unique<tasks::Scheduler>()),
      _scene(std::make_unique<Scene>()),
      _previous(g_current) {
    // Must come before the wall clock origin is set, which this reset would wipe.
    Time::State() = TimeState{};
    // A deterministic run's wall clock moves with its frames, from the real time at its start.
    if (_clock->IsDeterministic()) Time::State().wallClockOrigin = platform::UtcClock::NowUnixMilliseconds();
    _scheduler->SetWaitsForExternalWork(_clock->IsDeterministic());
    g_current = this;
}

FrameLoop::~FrameLoop() {
    Shutdown();
    if (g_current == this) g_current = _previous;
}

FrameLoop* FrameLoop::Current() {
    return g_current;
}

void FrameLoop::AddSystem(IFrameSystem* system) {
    _systems.push_back(system);
}
void FrameLoop::RemoveSystem(IFrameSystem* system) {
    if (_walkingSystems > 0) {
        // The frame's walk keeps its indices: the entry is cleared now and dropped after the frame.
        std::replace(_systems.begin(), _systems.end(), system, static_cast<IFrameSystem*>(nullptr));
        _systemsRemoved = true;
    } else {
        std::erase(_systems, system);
    }
}

template <class Fn>
void FrameLoop::ForEachSystem(std::size_t count, Fn&& fn) {
    // Goes by index because a hook may add a system and make the vector reallocate.
    for (std::size_t i = 0; i < count; ++i) {
        if (IFrameSystem* s = _systems[i]) fn(*s);
    }
}

void FrameLoop::RunFrame() {
    ENGINE_ASSERT_MAIN_THREAD();
    TimeState& t = Time::State();
    float unscaled = _clock->NextFrameDelta(t.targetFrameRate);
    t.unscaledDeltaTime = unscaled;
    t.deltaTime = unscaled * t.timeScale;
    t.time += t.deltaTime;
    t.realtimeSinceStartup += unscaled;
    ++t.frameCount;
    _scheduler->BeginFrame(t.frameCount, t.time, t.realtimeSinceStartup);

    // Systems added during the frame wait for the next one; removed ones are skipped at once.
    const std::size_t systems = _systems.size();
    // A count, not a flag: when a frame runs inside another, only the outer one drops the cleared
    // entries.
    ++_walkingSystems;
    ForEachSystem(systems,
                  [](IFrameSystem& s) { Guarded("platform events", [&] { s.OnPlatformEvents(); }); });

    // At time scale 0 the fixed steps stop and the accumulator keeps its remainder, while the
    // phases below still run.
    if (t.timeScale > 0) {
        _fixedAccumulator += t.deltaTime;
        // Bounded so a long frame cannot start a spiral of catch-up steps.
        int steps = 0;
        // With a fixed step of 0.02 and an empty accumulator, a delta of 0.05 runs two steps and
        // carries about 0.01 over.
        while (_fixedAccumulator >= t.fixedDeltaTime && steps < 8) {
            _fixedAccumulator -= t.fixedDeltaTime;
            ++steps;
            t.inFixedStep = true;
            Guarded("fixed step", [&] { _scene->RunFixedStep(); });
            ForEachSystem(systems, [&](IFrameSystem& s) {
                Guarded("physics", [&] { s.OnFixedStep(t.fixedDeltaTime); });
            });
            t.inFixedStep = false;
        }
        // Time beyond eight steps is dropped: at 0.02 a step, a 0.5 second frame simulates 0.16,
        // though t.time has moved on by 0.5.
        if (steps == 8) _fixedAccumulator = 0;
    }

    Guarded("start", [&] { _scene->RunStarts(); });
    Guarded("update", [&] { _scene->RunUpdate(); });
    Guarded("tasks", [&] { _scheduler->RunFrame(); });
    Guarded("late update", [&] { _scene->RunLateUpdate(); });
    // Tweens and rendering are separate walks, so no system renders before the others have had
    // their tweens.
    ForEachSystem(systems, [](IFrameSystem& s) { Guarded("tweens", [&] { s.OnTweens(); }); });
    ForEachSystem(systems, [](IFrameSystem& s) { Guarded("render", [&] { s.OnRender(); }); });
    Guarded("end of frame", [&] { _scene->RunEndOfFrame(); });
    if (--_walkingSystems == 0 && _systemsRemoved) {
        std::erase(_systems, nullptr);
        _systemsRemoved = false;
    }
}

void FrameLoop::Run(long long maxFrames) {
    // A negative maxFrames means no limit; 0 runs no frame but still ends the application.
    for (long long i = 0; !_quit && (maxFrames < 0 || i < maxFrames); ++i) {
        if (const int signal = platform::QuitSignals::Received()) {
            log::DebugLog::Log("signal " + std::to_string(signal) + " received: quitting");
            _quit = true;
            break;
        }
        RunFrame();
    }
    EndApplication();
}

void FrameLoop::SetApplicationPaused(bool paused) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (paused == _applicationPaused) return;
    // Stored before the broadcast, so a handler that sets the same value again returns at once.
    _applicationPaused = paused;
    Guarded("application pause", [&] { _scene->BroadcastApplicationPause(paused); });
}

void FrameLoop::SetApplicationFocused(bool focused) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (focused == _applicationFocused) return;
    _applicationFocused = focused;
    Guarded("application focus", [&] { _scene->BroadcastApplicationFocus(focused); });
}

void FrameLoop::EndApplication(std::chrono::milliseconds timeout) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_ended || _shutDown) return;
    _ended = true;
    SetApplicationFocused(false);
    SetApplicationPaused(true);
    // Taken after the broadcasts, so time spent in their handlers does not shorten the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (_scheduler->DrainExternalWork(deadline)) return;
    std::string outstanding;
    for (const auto& name : _scheduler->OutstandingExternalWork())
        outstanding +=
            (outstanding.empty() ? "" : ", ") + (name.empty() ? std::string("unnamed work") : name);
    log::DebugLog::Warning(
        "quitting without waiting longer than " + std::to_string(timeout.count()) +
        " ms for: " + (outstanding.empty() ? std::string("work posted again and again") : outstanding));
}

void FrameLoop::Shutdown() {
    if (_shutDown) return;
    _shutDown = true;
    Guarded("shutdown", [&] { _scene->Clear(); });
    _scheduler->Shutdown();
    // Walks a copy, because OnShutdown may call RemoveSystem, which erases from _systems.
    auto systems = _systems;
    for (auto* s : systems) Guarded("shutdown", [&] { s->OnShutdown(); });
    _scene->Clear();
}

}  // namespace engine::loop
