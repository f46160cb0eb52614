#pragma once
// The consent manager's settings. A non-empty list of test device ids switches on the library's
// debug settings with the debug geography (0 disabled, 1 EEA, 2 not EEA, 3 regulated US state,
// 4 other).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/SettingsAsset.h"

namespace qmodules::consent {

class ConsentConfiguration {
  public:
    std::vector<std::string> testDeviceHashedIds;
    std::int32_t debugGeography = 0;
    bool isLoggingEnabled = false;  // stored, not consulted
    bool tagForUnderAgeOfConsent = false;

    const std::vector<std::string>& TestDeviceHashedIds() const { return testDeviceHashedIds; }
    std::int32_t DebugGeography() const { return debugGeography; }
    bool TagForUnderAgeOfConsent() const { return tagForUnderAgeOfConsent; }
    // The consent manager does not log.
    bool IsLoggingEnabled() const { return false; }

    void Deserialize(const nlohmann::json& fields);
};

class ConsentSettings : public engine::assets::SettingsAsset {
  public:
    ConsentConfiguration configuration;

    const ConsentConfiguration& Configuration() const { return configuration; }

    void Deserialize(const nlohmann::json& fields) override;
};

}  // namespace qmodules::consent
