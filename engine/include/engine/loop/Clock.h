#pragma once
// Clocks give the frame loop each frame's unscaled delta. The real clock measures wall time and
// paces the loop to the target frame rate; the fixed-step clock gives 1/60 s every frame so that a
// run is deterministic.
#include <chrono>

namespace engine::loop {

class IClock {
  public:
    virtual ~IClock() = default;
    // Blocks as needed to keep the target frame rate (<= 0: no pacing), then returns the delta.
    virtual float NextFrameDelta(int targetFrameRate) = 0;
    // A deterministic clock makes each frame wait for outstanding background work (see Scheduler).
    virtual bool IsDeterministic() const { return false; }
};

class FixedStepClock final : public IClock {
  public:
    explicit FixedStepClock(float step = 1.0f / 60.0f) : _step(step) {}
    float NextFrameDelta(int) override { return _step; }
    bool IsDeterministic() const override { return true; }

  private:
    float _step;
};

class RealClock final : public IClock {
  public:
    // Deltas are capped so that a stall (a debugger, a dragged window) does not leap the game.
    static constexpr float kMaxDelta = 1.0f / 3.0f;
    RealClock();
    float NextFrameDelta(int targetFrameRate) override;

  private:
    std::chrono::steady_clock::time_point _last;
    bool _first = true;
};

}  // namespace engine::loop
