#pragma once
// EnemiesVisualsSettings: which object template each enemy type is made from. The file lists
// entries {"enemyType": "<EnemyType name or value>", "enemyTemplate": "<template key>"}; a type
// name that is no EnemyType fails the load. Templates are looked up by key when first asked for,
// so the settings load before (or without) the templates' registration. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "config/generated/EnemyType.h"
#include "engine/assets/Asset.h"
#include "engine/assets/SettingsAsset.h"

namespace game {

struct EnemiesVisualsSettingsData {
    config::EnemyType EnemyType = config::EnemyType::None;
    std::string EnemyTemplate;  // key of an object template whose root carries an Enemy
};

class EnemiesVisualsSettings : public engine::assets::SettingsAsset {
  public:
    // The template of the first entry of `enemyType`; null when there is none or its key names no
    // object template (logged once per entry).
    std::shared_ptr<const engine::assets::ObjectTemplate> GetEnemyTemplate(config::EnemyType enemyType) const;

    const std::vector<EnemiesVisualsSettingsData>& Entries() const { return _enemyVisualsSettings; }
    void Deserialize(const nlohmann::json& fields) override;

  private:
    std::vector<EnemiesVisualsSettingsData> _enemyVisualsSettings;
    mutable std::vector<std::shared_ptr<const engine::assets::ObjectTemplate>> _templates;  // per entry
    mutable std::vector<bool> _looked;
};

}  // namespace game
