#pragma once
// The run's settings assets. "GameplaySetupScriptable" (loaded by the gameplay controller) names a
// GameplayTemplatesScriptable and a GameplayConfigScriptable; each reference in a file is either
// the key of another settings asset or that asset's members inline. Nested references are resolved
// while the file is read, so a loaded setup asset is complete; a missing or mistyped reference
// fails the load with std::runtime_error. Read-only once loaded; main thread only.
#include <memory>

#include "core/data/EnemiesVisualsSettings.h"
#include "core/data/EquipmentVisualsSettings.h"
#include "core/data/GameSettings.h"
#include "core/data/GameplayTemplates.h"
#include "engine/assets/SettingsAsset.h"
#include "game_configuration/api/OfflineConfigDataLoader.h"

namespace game {

class GameplayTemplatesScriptable final : public engine::assets::SettingsAsset {
  public:
    const GameplayTemplates& Templates() const { return _gameplayTemplates; }
    void Deserialize(const nlohmann::json& fields) override;

  private:
    GameplayTemplates _gameplayTemplates;
};

class GameplayConfigScriptable final : public engine::assets::SettingsAsset {
  public:
    // Never null once loaded: an absent member is a default-constructed asset.
    const qmodules::game_configuration::OfflineConfigDataLoader& OfflineConfigDataLoader() const {
        return *_offlineConfigDataLoader;
    }
    const game::GameSettings& GameSettings() const { return *_gameSettings; }
    const game::EnemiesVisualsSettings& EnemiesVisualsSettings() const { return *_enemiesVisualsSettings; }
    const game::EquipmentVisualsSettings& EquipmentVisualsSettings() const {
        return *_equipmentVisualsSettings;
    }

    void Deserialize(const nlohmann::json& fields) override;

    // For tests and tools that build a configuration without a file.
    void SetGameSettings(std::shared_ptr<const game::GameSettings> settings) {
        _gameSettings = std::move(settings);
    }
    void SetEquipmentVisualsSettings(std::shared_ptr<const game::EquipmentVisualsSettings> settings) {
        if (settings) _equipmentVisualsSettings = std::move(settings);
    }

  private:
    std::shared_ptr<const qmodules::game_configuration::OfflineConfigDataLoader> _offlineConfigDataLoader =
        std::make_shared<qmodules::game_configuration::OfflineConfigDataLoader>();
    std::shared_ptr<const game::GameSettings> _gameSettings = std::make_shared<game::GameSettings>();
    std::shared_ptr<const game::EnemiesVisualsSettings> _enemiesVisualsSettings =
        std::make_shared<game::EnemiesVisualsSettings>();
    std::shared_ptr<const game::EquipmentVisualsSettings> _equipmentVisualsSettings =
        std::make_shared<game::EquipmentVisualsSettings>();
};

class GameplaySetupScriptable final : public engine::assets::SettingsAsset {
  public:
    static constexpr const char* Key = "GameplaySetupScriptable";

    const GameplayTemplates& Templates() const { return _gameplayTemplates->Templates(); }
    const std::shared_ptr<const GameplayConfigScriptable>& Config() const { return _gameplayConfig; }

    void Deserialize(const nlohmann::json& fields) override;

  private:
    std::shared_ptr<const GameplayTemplatesScriptable> _gameplayTemplates =
        std::make_shared<GameplayTemplatesScriptable>();
    std::shared_ptr<const GameplayConfigScriptable> _gameplayConfig =
        std::make_shared<GameplayConfigScriptable>();
};

}  // namespace game
