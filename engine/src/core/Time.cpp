/*
 * Gives wall-clock Unix milliseconds from the platform clock or, with an origin set, from origin
 * plus elapsed realtime.
 */
#include "engine/core/Time.h"

#include <cmath>

#include "engine/platform/UtcClock.h"

namespace engine {

std::int64_t Time::WallClockUnixMilliseconds() {
    const TimeState& t = State();
    if (t.wallClockOrigin < 0) return platform::UtcClock::NowUnixMilliseconds();
    return t.wallClockOrigin + static_cast<std::int64_t>(std::llround(t.realtimeSinceStartup * 1000.0));
}

}  // namespace engine
