#pragma once
// The names of the configuration resources and of the generated configuration class. Resource paths
// are "Configs/<file>" without extension: the variants file Configs/VariantConfig, the configuration
// of variant v Configs/GameConfig_v and the configuration without variant Configs/GameConfig (with
// the default names). A settings asset ("class": "GeneratedFileSettings"). Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/SettingsAsset.h"
#include "game_configuration/data/DesignTime.h"

namespace qmodules::game_configuration {

class GeneratedFileSettings : public engine::assets::SettingsAsset, public IValidatable {
  public:
    static constexpr const char* RESOURCE_SUB_FOLDER = "Configs";

    std::string m_masterClassName = "ConfigData";
    std::string m_configName = "GameConfig";
    std::string m_nameSeparator = "_";
    std::string m_variantName = "VariantConfig";
    FolderReference m_outputFolder;

    static std::string GetResourcePath(std::string_view file);
    std::string GetNameForVariant(std::string_view variant) const;
    // Collects what is wrong with the names, in a fixed order; valid when nothing is.
    bool IsValid(std::vector<std::string>& messages) const;

    void Deserialize(const nlohmann::json& fields) override;
};

}  // namespace qmodules::game_configuration
