#pragma once
// The frame loop's time, read by components and services. The loop advances it once per frame;
// `DeltaTime` is the frame's unscaled delta times the time scale.
#include <cstdint>

namespace engine {

struct TimeState {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    double time = 0;                  // game time: the sum of scaled deltas
    double realtimeSinceStartup = 0;  // the sum of unscaled deltas
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
    int targetFrameRate = -1;
    // Under a deterministic clock: the UTC wall clock (Unix ms) when the frame loop started; -1
    // under the real clock (see Time::WallClockUnixMilliseconds).
    std::int64_t wallClockOrigin = -1;
};

class Time {
  public:
    static float DeltaTime() { return State().inFixedStep ? State().fixedDeltaTime : State().deltaTime; }
    static float UnscaledDeltaTime() { return State().unscaledDeltaTime; }
    static float FixedDeltaTime() { return State().fixedDeltaTime; }
    static float TimeScale() { return State().timeScale; }
    static void SetTimeScale(float scale) { State().timeScale = scale < 0 ? 0 : scale; }
    static double GameTime() { return State().time; }
    static double RealtimeSinceStartup() { return State().realtimeSinceStartup; }
    static std::int64_t FrameCount() { return State().frameCount; }
    static int TargetFrameRate() { return State().targetFrameRate; }
    // The UTC wall clock in Unix milliseconds as the game measures its own time with it: the
    // system's under the real clock; under a deterministic clock the wall time at the loop's start
    // plus the real time since start-up, so that a deterministic run's durations follow its frames
    // and come out the same every time. Main thread.
    static std::int64_t WallClockUnixMilliseconds();
    static void SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }

    // The process's time state; the frame loop resets it when it starts. Inline: hooks read the
    // delta many times a frame.
    static TimeState& State() { return s_state; }

  private:
    static inline TimeState s_state;
};

}  // namespace engine
