// The level's object templates, "CoreGameplayLevel" and "PachinkoBall", and the equipment icons.
#include "core/level/CoreGameplayLevel.h"
#include "core/level/EquipmentIcons.h"
#include "core/level/LevelTemplate.h"
#include "engine/assets/AssetSystem.h"

namespace game {
namespace {

const bool kRegistered = [] {
    auto& assets = engine::assets::AssetSystem::Instance();
    assets.RegisterTemplate(CoreGameplayLevel::TemplateKey, BuildCoreGameplayLevel);
    assets.RegisterTemplate(kPachinkoBallTemplateKey, BuildPachinkoBall);
    equipment_icons::Register();
    return true;
}();

}  // namespace
}  // namespace game
