// Registers the "CoreGameplayUIContainer" template and the perk icons.
#include "core/data/GameplayTemplates.h"
#include "core/ui/PerkIcons.h"
#include "core/ui/UIContainerTemplate.h"
#include "engine/assets/AssetSystem.h"

namespace game {
namespace {

const bool kRegistered = [] {
    engine::assets::AssetSystem::Instance().RegisterTemplate(GameplayTemplates::UIContainerTemplateKey,
                                                             BuildCoreGameplayUIContainer);
    PerkIcons::Register(engine::assets::AssetSystem::Instance());
    return true;
}();

}  // namespace
}  // namespace game
