#pragma once
// The user-properties module's settings: its logging switch.
#include <nlohmann/json.hpp>

namespace qmodules::user_properties {

class UserPropertiesConfiguration {
  public:
    bool isLoggingEnabled = false;

    bool IsLoggingEnabled() const { return isLoggingEnabled; }

    void Deserialize(const nlohmann::json& fields);
};

}  // namespace qmodules::user_properties
