#pragma once
// The analytics core's settings: its logging switch.
#include <nlohmann/json.hpp>

namespace qmodules::analytics_core {

class AnalyticsConfiguration {
  public:
    bool isLoggingEnabled = false;

    bool IsLoggingEnabled() const { return isLoggingEnabled; }

    void Deserialize(const nlohmann::json& fields);
};

}  // namespace qmodules::analytics_core
