#pragma once
// A frame loop on the fixed-step clock for tests: frames of 1/60 s, or of a chosen step.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/loop/FrameLoop.h"

namespace engine::testkit {

class TestLoop {
  public:
    explicit TestLoop(float step = 1.0f / 60.0f)
        : _loop(std::make_unique<loop::FrameLoop>(std::make_unique<loop::FixedStepClock>(step))) {}

    loop::FrameLoop& Loop() { return *_loop; }
    Scene& GetScene() { return _loop->GetScene(); }
    tasks::Scheduler& GetScheduler() { return _loop->GetScheduler(); }

    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) _loop->RunFrame();
    }
    // Runs frames until `done` holds; false when it still does not after `maxFrames`.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            _loop->RunFrame();
        }
        return done();
    }

    // Runs frames, a little apart, until `done` holds; for work on other threads (a store's flush
    // thread, a library's callbacks) that needs real time. False when it still does not after
    // `timeout`.
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            _loop->RunFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return true;
    }

  private:
    std::unique_ptr<loop::FrameLoop> _loop;
};

}  // namespace engine::testkit
