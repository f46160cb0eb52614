#pragma once
// The session tracker's settings: its logging switch, the longest interruption a session survives
// (seconds) and the most play time one frame may add (milliseconds).
#include <cstdint>
#include <nlohmann/json.hpp>

namespace qmodules::session_tracker {

class SessionTrackerConfiguration {
  public:
    bool isLoggingEnabled = false;
    std::int64_t maxInterruptionSeconds = 300;
    std::int64_t maxDeltaMs = 5000;

    bool IsLoggingEnabled() const { return isLoggingEnabled; }
    std::int64_t MaxInterruptionSeconds() const { return maxInterruptionSeconds; }
    std::int64_t MaxDeltaMs() const { return maxDeltaMs; }

    void Deserialize(const nlohmann::json& fields);
};

}  // namespace qmodules::session_tracker
