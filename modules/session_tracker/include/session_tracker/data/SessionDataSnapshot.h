#pragma once
// A copy of the session record at one moment: the payload of SessionStarted and SessionEnded.
#include <cstdint>
#include <string>

#include "session_data/api/ISessionData.h"

namespace qmodules::session_tracker {

struct SessionDataSnapshot {
    SessionDataSnapshot() = default;
    explicit SessionDataSnapshot(const session_data::ISessionData& sessionData)
        : SessionNumber(sessionData.GetSessionNumber()),
          IsCompleted(sessionData.GetIsCompleted()),
          SessionDuration(sessionData.GetSessionDuration()),
          StartTimeUtc(sessionData.GetStartTimeUtc()),
          EndTimeUtc(sessionData.GetEndTimeUtc()) {}

    std::int32_t SessionNumber = 0;
    bool IsCompleted = false;
    float SessionDuration = 0;      // seconds of counted play
    std::int64_t StartTimeUtc = 0;  // Unix milliseconds
    std::int64_t EndTimeUtc = 0;    // Unix milliseconds; 0 while open

    // 0 without a start; the session's length once completed with an end; else up to now (Unix ms).
    std::int64_t GetElapsedMilliseconds() const;
    std::int64_t GetElapsedMilliseconds(std::int64_t nowUtcMilliseconds) const;
    // "Session 3 - Duration: 12.50s, Status: Active, Started: 2024-03-14 09:26:53" (UTC).
    std::string ToString() const;
};

}  // namespace qmodules::session_tracker
