/*
 * Measures the time between frames on the steady clock, sleeping first if a target frame rate asks
 * for it. The first call returns 0, and long gaps are cut to kMaxDelta.
 */
#include "engine/loop/Clock.h"

#include <algorithm>
#include <thread>

namespace engine::loop {

RealClock::RealClock() : _last(std::chrono::steady_clock::now()) {}

float RealClock::NextFrameDelta(int targetFrameRate) {
    using namespace std::chrono;
    auto now = steady_clock::now();
    if (targetFrameRate > 0 && !_first) {
        auto frame = duration_cast<steady_clock::duration>(duration<double>(1.0 / targetFrameRate));
        // Counted from the previous frame: at 50 frames per second, 12 ms of work leaves 8 ms to
        // sleep.
        auto due = _last + frame;
        if (now < due) {
            std::this_thread::sleep_until(due);
            now = steady_clock::now();
        }
    }
    float delta = _first ? 0.0f : duration<float>(now - _last).count();
    _first = false;
    _last = now;
    return std::min(delta, kMaxDelta);
}

}  // namespace engine::loop
