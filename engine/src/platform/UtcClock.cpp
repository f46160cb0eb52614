/*
 * Supplies the current UTC time as a count of 100-nanosecond ticks, taken from a replaceable
 * source when one is set and from the system clock otherwise; one mutex guards that source.
 */
#include "engine/platform/UtcClock.h"

#include <chrono>
#include <mutex>

namespace engine::platform {
namespace {
std::mutex g_mutex;
UtcClock::Source g_source;
}  // namespace

std::int64_t UtcClock::SystemNowTicks() {
    // system_clock counts UTC since the Unix epoch (leap seconds excluded, as tick clocks do).
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
        sinceEpoch);
    return UnixEpochTicks + ticks.count();
}

std::int64_t UtcClock::NowTicks() {
    Source source;
    {
        // Only the copy is made under the lock: a source that itself calls NowTicks or SetSource
        // would otherwise deadlock.
        std::lock_guard lock(g_mutex);
        source = g_source;
    }
    return source ? source() : SystemNowTicks();
}

UtcClock::Source UtcClock::SetSource(Source source) {
    std::lock_guard lock(g_mutex);
    auto previous = std::move(g_source);
    g_source = std::move(source);
    return previous;
}

}  // namespace engine::platform
