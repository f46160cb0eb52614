#pragma once
// Reads the configuration of this installation's variant from the built-in text resources,
// synchronously. Load<T>() never answers none while a built-in configuration can be read: when the
// variant choice yields nothing, or the variant's file is missing or unreadable, it logs the error
// and reads the configuration without variant (Configs/GameConfig). A settings asset
// ("class": "OfflineConfigDataLoader", "fileSettings": the key of a GeneratedFileSettings asset or
// its fields inline). Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game_configuration/api/AConfigData.h"
#include "game_configuration/api/ADataLoader.h"
#include "game_configuration/api/OfflineVariantSelector.h"
#include "game_configuration/configuration/GeneratedFileSettings.h"
#include "game_configuration/implementation/GameConfigDebug.h"

namespace qmodules::game_configuration {

class OfflineConfigDataLoader : public ADataLoader {
  public:
    std::shared_ptr<GeneratedFileSettings> fileSettings;

    // The configuration of the selected variant, else the configuration without variant; null only
    // when neither can be read.
    template <ConfigType T>
    std::shared_ptr<T> Load() const {
        const GeneratedFileSettings& names = Names();
        OfflineVariantSelector selector(names, m_draw);
        std::string variant = selector.Select();
        std::shared_ptr<T> result;
        if (IsBlank(variant)) {
            GameConfigDebug::LogError("Bad variant selection. Variant is null or empty :: variant = " +
                                      variant);
        } else {
            result = LoadVariant<T>(variant);
            GameConfigDebug::Log(fmt::format("Loading Variant: {0},force? ({1})", variant, "False"));
        }
        if (!result) {
            GameConfigDebug::LogError("Falling back to the configuration without variant: " +
                                      GeneratedFileSettings::GetResourcePath(names.m_configName));
            result = LoadDefault<T>();
        }
        return result;
    }

    // The configuration of `variantName`, or null (logged) when its file is missing or unreadable.
    template <ConfigType T>
    std::shared_ptr<T> LoadVariant(const std::string& variantName) const {
        const std::string path =
            GeneratedFileSettings::GetResourcePath(Names().GetNameForVariant(variantName));
        return Read<T>(path, ". Variant = " + variantName);
    }

    // The configuration without variant, or null (logged).
    template <ConfigType T>
    std::shared_ptr<T> LoadDefault() const {
        return Read<T>(GeneratedFileSettings::GetResourcePath(Names().m_configName), "");
    }

    bool IsValid(std::vector<std::string>& messages) const override;
    void Deserialize(const nlohmann::json& fields) override;

    // Replaces the random draw of the variant choice (tests, seeded tools).
    void SetVariantDraw(OfflineVariantSelector::Draw draw) { m_draw = std::move(draw); }

  private:
    template <ConfigType T>
    std::shared_ptr<T> Read(const std::string& path, const std::string& missingSuffix) const {
        std::optional<std::string> text = LoadText(path, missingSuffix);
        if (!text) return nullptr;
        try {
            return ReadConfigJson<T>(*text);
        } catch (const ConfigReadError& e) {
            GameConfigDebug::LogError("Couldn't read '" + path + "': " + e.what());
            return nullptr;
        }
    }

    const GeneratedFileSettings& Names() const;
    static std::optional<std::string> LoadText(const std::string& path, const std::string& missingSuffix);
    static bool IsBlank(const std::string& text);

    OfflineVariantSelector::Draw m_draw;
};

}  // namespace qmodules::game_configuration
