#pragma once
// The tracker's two clocks: the UTC wall clock in Unix milliseconds measures play time; the
// engine's real-time clock (unscaled seconds since start-up) measures interruptions. Tests inject
// their own.
#include <cstdint>
#include <functional>

namespace qmodules::session_tracker {

struct SessionClocks {
    std::function<std::int64_t()> utcNowMilliseconds;
    std::function<double()> realtimeSinceStartup;

    // The frame loop's wall clock and real time: under a deterministic clock both follow the
    // frames (see engine::Time::WallClockUnixMilliseconds), so a run of N frames counts N / 60 s.
    static SessionClocks Engine();
};

}  // namespace qmodules::session_tracker
