/*
 * Reads the tracker's settings from JSON and gives session snapshots their elapsed time and
 * printable form. The settings object passes its nested "configuration" on to the configuration's
 * own reader, while snapshots measure from their stored start, in milliseconds since the Unix
 * epoch.
 */
#include "session_tracker/configuration/SessionTrackerConfiguration.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "session_tracker/configuration/SessionTrackerSettings.h"
#include "session_tracker/data/SessionDataSnapshot.h"

namespace qmodules::session_tracker {

void SessionTrackerConfiguration::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
    engine::assets::ReadField(fields, "maxInterruptionSeconds", maxInterruptionSeconds);
    engine::assets::ReadField(fields, "maxDeltaMs", maxDeltaMs);
}

void SessionTrackerSettings::Deserialize(const nlohmann::json& fields) {
    // When the entry is absent or is not an object, the configuration keeps the values it already
    // has.
    if (auto it = fields.find("configuration"); it != fields.end() && it->is_object()) {
        configuration.Deserialize(*it);
    }
}

std::int64_t SessionDataSnapshot::GetElapsedMilliseconds() const {
    return GetElapsedMilliseconds(engine::Time::WallClockUnixMilliseconds());
}

std::int64_t SessionDataSnapshot::GetElapsedMilliseconds(std::int64_t nowUtcMilliseconds) const {
    if (StartTimeUtc < 1) return 0;
    // A completed session without an end time falls through and is measured up to now, like an
    // open one.
    if (IsCompleted && EndTimeUtc > 0) return EndTimeUtc - StartTimeUtc;
    return nowUtcMilliseconds - StartTimeUtc;
}

std::string SessionDataSnapshot::ToString() const {
    std::int64_t seconds = StartTimeUtc / 1000;
    // For -1 ms the division gives 0 with remainder -1, so this steps back to second -1, the one
    // just before the epoch.
    if (StartTimeUtc % 1000 < 0) --seconds;  // floor for times before the epoch
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    return fmt::format(
        "Session {} - Duration: {:.2f}s, Status: {}, Started: {:04}-{:02}-{:02} {:02}:{:02}:{:02}",
        SessionNumber, SessionDuration, IsCompleted ? "Completed" : "Active", utc.tm_year + 1900,
        utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

}  // namespace qmodules::session_tracker
