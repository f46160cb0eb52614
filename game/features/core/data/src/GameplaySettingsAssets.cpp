/*
 * Fills the setup asset and the two assets it refers to, templates and configuration, from their
 * JSON members. References go through ReadReference, which replaces a default object only when the
 * file supplies another.
 */
#include "core/data/GameplaySettingsAssets.h"

#include "game_configuration/implementation/SettingsReference.h"

namespace game {

namespace {

template <class T>
void ReadReference(const nlohmann::json& fields, const char* name, std::shared_ptr<const T>& out) {
    // The default stays in place when no asset comes back. The getters dereference these pointers
    // unchecked, so null must not be stored here.
    if (auto asset = qmodules::game_configuration::ReadSettingsReference<T>(fields, name))
        out = std::move(asset);
}

}  // namespace

void GameplayTemplatesScriptable::Deserialize(const nlohmann::json& fields) {
    // This member is a plain object inside the asset, not a reference. Written inline in a setup
    // file, the name therefore appears twice: {"gameplayTemplates": {"gameplayTemplates":
    // {"coreGameplayLevel": "OtherLevel"}}}.
    auto it = fields.find("gameplayTemplates");
    if (it == fields.end() || it->is_null()) return;
    using engine::assets::ReadField;
    ReadField(*it, "gameplayCamera", _gameplayTemplates.GameplayCamera);
    ReadField(*it, "uiContainer", _gameplayTemplates.UIContainer);
    ReadField(*it, "coreGameplayLevel", _gameplayTemplates.CoreGameplayLevel);
}

void GameplayConfigScriptable::Deserialize(const nlohmann::json& fields) {
    ReadReference(fields, "offlineConfigDataLoader", _offlineConfigDataLoader);
    ReadReference(fields, "gameSettings", _gameSettings);
    ReadReference(fields, "enemiesVisualsSettings", _enemiesVisualsSettings);
    ReadReference(fields, "equipmentVisualsSettings", _equipmentVisualsSettings);
}

void GameplaySetupScriptable::Deserialize(const nlohmann::json& fields) {
    ReadReference(fields, "gameplayTemplates", _gameplayTemplates);
    ReadReference(fields, "gameplayConfig", _gameplayConfig);
}

}  // namespace game
