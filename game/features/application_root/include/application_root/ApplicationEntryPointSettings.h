#pragma once
// The main scene's data for the entry point: the ordered list of context-processor settings assets
// (their keys under assets/settings/).
#include <string>
#include <vector>

#include "engine/assets/SettingsAsset.h"

namespace game {

class ApplicationEntryPointSettings : public engine::assets::SettingsAsset {
  public:
    static constexpr const char* Key = "ApplicationEntryPoint";
    std::vector<std::string> scriptableContextProcessors;
    void Deserialize(const nlohmann::json& fields) override {
        engine::assets::ReadField(fields, "scriptableContextProcessors", scriptableContextProcessors);
    }
};

}  // namespace game
