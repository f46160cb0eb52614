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

    // The UTC clock of the platform and the frame loop's real time.
    static SessionClocks Engine();
};

}  // namespace qmodules::session_tracker
