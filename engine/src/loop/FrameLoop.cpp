#include <chrono>
#include "engine/loop/FrameLoop.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/MainThread.h"
#include "engine/log/DebugLog.h"

namespace engine::loop {
namespace {
FrameLoop* g_current = nullptr;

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
    Time::State() = TimeState{};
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
    std::erase(_systems, system);
}

double g_phase[16];
static inline double NowUs(){return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();}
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

    double T0 = NowUs();
    auto systems = _systems;
    for (auto* s : systems) Guarded("platform events", [&] { s->OnPlatformEvents(); });
    double T1 = NowUs(); g_phase[0] += T1 - T0;

    if (t.timeScale > 0) {
        _fixedAccumulator += t.deltaTime;
        // Bounded so a long frame cannot start a spiral of catch-up steps.
        int steps = 0;
        while (_fixedAccumulator >= t.fixedDeltaTime && steps < 8) {
            _fixedAccumulator -= t.fixedDeltaTime;
            ++steps;
            t.inFixedStep = true;
            Guarded("fixed step", [&] { _scene->RunFixedStep(); });
            for (auto* s : systems) Guarded("physics", [&] { s->OnFixedStep(t.fixedDeltaTime); });
            t.inFixedStep = false;
        }
        if (steps == 8) _fixedAccumulator = 0;
    }

    double T2 = NowUs(); g_phase[1] += T2 - T1;
    Guarded("start", [&] { _scene->RunStarts(); });
    Guarded("update", [&] { _scene->RunUpdate(); });
    double T3 = NowUs(); g_phase[2] += T3 - T2;
    Guarded("tasks", [&] { _scheduler->RunFrame(); });
    double T4 = NowUs(); g_phase[3] += T4 - T3;
    Guarded("late update", [&] { _scene->RunLateUpdate(); });
    double T5 = NowUs(); g_phase[4] += T5 - T4;
    for (auto* s : systems) Guarded("tweens", [&] { s->OnTweens(); });
    for (auto* s : systems) Guarded("render", [&] { s->OnRender(); });
    Guarded("end of frame", [&] { _scene->RunEndOfFrame(); });
    double T6 = NowUs(); g_phase[5] += T6 - T5; g_phase[15] += 1;
}

void FrameLoop::Run(long long maxFrames) {
    for (long long i = 0; !_quit && (maxFrames < 0 || i < maxFrames); ++i) RunFrame();
}

void FrameLoop::Shutdown() {
    if (_shutDown) return;
    _shutDown = true;
    Guarded("shutdown", [&] { _scene->Clear(); });
    _scheduler->Shutdown();
    auto systems = _systems;
    for (auto* s : systems) Guarded("shutdown", [&] { s->OnShutdown(); });
    _scene->Clear();
}

}  // namespace engine::loop
