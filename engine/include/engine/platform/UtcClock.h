#pragma once
// The UTC wall clock in 100-nanosecond ticks since 0001-01-01T00:00:00 UTC (proleptic Gregorian
// calendar), the resolution the stored formats expect. Tests inject a source to make time fixed or
// stepped. Safe from any thread.
#include <cstdint>
#include <functional>
#include <utility>

namespace engine::platform {

class UtcClock {
  public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    // 1970-01-01T00:00:00 UTC in ticks.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    using Source = std::function<std::int64_t()>;

    // Current UTC time in ticks.
    static std::int64_t NowTicks();
    // Current UTC time in milliseconds since the Unix epoch (same source).
    static std::int64_t NowUnixMilliseconds() { return (NowTicks() - UnixEpochTicks) / TicksPerMillisecond; }

    // Replaces the source (an empty function restores the system clock); returns the previous one.
    static Source SetSource(Source source);
    // The system clock's reading, whatever source is installed.
    static std::int64_t SystemNowTicks();
};

// Installs a source while alive and restores the previous one when destroyed (tests).
class ScopedUtcClockSource {
  public:
    explicit ScopedUtcClockSource(UtcClock::Source source)
        : _previous(UtcClock::SetSource(std::move(source))) {}
    ~ScopedUtcClockSource() { UtcClock::SetSource(std::move(_previous)); }
    ScopedUtcClockSource(const ScopedUtcClockSource&) = delete;
    ScopedUtcClockSource& operator=(const ScopedUtcClockSource&) = delete;

  private:
    UtcClock::Source _previous;
};

}  // namespace engine::platform
