#pragma once
// The main scene's data for the entry point: the ordered list of context-processor settings assets
// (their keys under assets/settings/). A null entry is an unset one, kept as an empty key.
#include <string>
#include <vector>

#include "engine/assets/SettingsAsset.h"

namespace game {

class ApplicationEntryPointSettings : public engine::assets::SettingsAsset {
  public:
    static constexpr const char* Key = "ApplicationEntryPoint";
    std::vector<std::string> scriptableContextProcessors;
    void Deserialize(const nlohmann::json& fields) override {
        auto it = fields.find("scriptableContextProcessors");
        if (it == fields.end() || it->is_null()) return;
        scriptableContextProcessors.clear();
        for (const auto& entry : it->get_ref<const nlohmann::json::array_t&>()) {
            scriptableContextProcessors.push_back(entry.is_null() ? std::string() : entry.get<std::string>());
        }
    }
};

}  // namespace game
