#pragma once
// The settings asset that holds the session tracker's configuration (the defaults, 300 s and
// 5000 ms, when the file has none).
#include "engine/assets/SettingsAsset.h"
#include "session_tracker/configuration/SessionTrackerConfiguration.h"

namespace qmodules::session_tracker {

class SessionTrackerSettings : public engine::assets::SettingsAsset {
  public:
    SessionTrackerConfiguration configuration;

    const SessionTrackerConfiguration& Configuration() const { return configuration; }

    void Deserialize(const nlohmann::json& fields) override;
};

}  // namespace qmodules::session_tracker
