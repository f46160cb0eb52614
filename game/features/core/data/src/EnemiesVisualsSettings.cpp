/*
 * Turns the enemy list of a settings file into a table and answers which object template belongs
 * to an enemy type. Deserialize fills the entries and sizes two caches that match them index by
 * index; GetEnemyTemplate scans the entries in order and fills a cache slot at its first request.
 * Loading another list drops the cached results.
 */
#include "core/data/EnemiesVisualsSettings.h"

#include <stdexcept>

#include "engine/assets/AssetSystem.h"
#include "engine/core/MainThread.h"
#include "engine/log/DebugLog.h"

namespace game {

namespace {

// A number counts only if EnumName knows it: 642543 gives Mage, while 12 falls through to the
// throw, as does a value that is neither integer nor string.
config::EnemyType ReadEnemyType(const nlohmann::json& value) {
    config::EnemyType type = config::EnemyType::None;
    if (value.is_number_integer()) {
        type = static_cast<config::EnemyType>(value.get<int>());
        if (!config::EnumName(type).empty()) return type;
    } else if (value.is_string() && config::TryParseEnemyType(value.get<std::string>(), type)) {
        return type;
    }
    throw std::runtime_error("EnemiesVisualsSettings: " + value.dump() + " is no EnemyType");
}

}  // namespace

void EnemiesVisualsSettings::Deserialize(const nlohmann::json& fields) {
    auto it = fields.find("enemyVisualsSettings");
    // An absent or null list is no error and leaves the table as it was.
    if (it == fields.end() || it->is_null()) return;
    if (!it->is_array()) throw std::runtime_error("EnemiesVisualsSettings: enemyVisualsSettings is no list");
    _enemyVisualsSettings.clear();
    for (const auto& entry : *it) {
        EnemiesVisualsSettingsData data;
        data.EnemyType = ReadEnemyType(entry.at("enemyType"));
        engine::assets::ReadField(entry, "enemyTemplate", data.EnemyTemplate);
        _enemyVisualsSettings.push_back(std::move(data));
    }
    _templates.assign(_enemyVisualsSettings.size(), nullptr);
    _looked.assign(_enemyVisualsSettings.size(), false);
}

std::shared_ptr<const engine::assets::ObjectTemplate> EnemiesVisualsSettings::GetEnemyTemplate(
    config::EnemyType enemyType) const {
    ENGINE_ASSERT_MAIN_THREAD();
    for (std::size_t i = 0; i < _enemyVisualsSettings.size(); ++i) {
        if (_enemyVisualsSettings[i].EnemyType != enemyType) continue;
        if (!_looked[i]) {
            // Marked before the look-up, so a failed or throwing one is not repeated, even if the
            // key is registered later.
            _looked[i] = true;
            const std::string& key = _enemyVisualsSettings[i].EnemyTemplate;
            auto& assets = engine::assets::AssetSystem::Instance();
            // An unregistered key never reaches LoadNow, and an asset of another class becomes
            // null in the cast; both end in the log line below.
            if (!key.empty() && assets.HasKey(key))
                _templates[i] =
                    std::dynamic_pointer_cast<const engine::assets::ObjectTemplate>(assets.LoadNow(key));
            if (!_templates[i])
                engine::log::DebugLog::Error("EnemiesVisualsSettings: '" + key + "' is no object template");
        }
        return _templates[i];
    }
    return nullptr;
}

}  // namespace game
