// The enemy templates, one per enemy type, under the keys the shipped EnemiesVisualsSettings names.
#include "config/generated/EnemyType.h"
#include "core/level/characters/CharacterTemplates.h"
#include "engine/assets/AssetSystem.h"

namespace game {
namespace {

const bool kRegistered = [] {
    auto& assets = engine::assets::AssetSystem::Instance();
    for (const auto& [type, name] : config::EnemyTypeNames) {
        if (type == config::EnemyType::None) continue;
        const config::EnemyType t = type;
        assets.RegisterTemplate(EnemyTemplateKey(t), [t](engine::Scene& scene, engine::SceneObject* parent) {
            return BuildEnemy(scene, parent, t);
        });
    }
    return true;
}();

}  // namespace
}  // namespace game
