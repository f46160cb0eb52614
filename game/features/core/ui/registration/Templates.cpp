// Registers the "CoreGameplayUIContainer" template.
#include "core/data/GameplayTemplates.h"
#include "core/ui/UIContainerTemplate.h"
#include "engine/assets/AssetSystem.h"

namespace game {
namespace {

const bool kRegistered = [] {
    engine::assets::AssetSystem::Instance().RegisterTemplate(GameplayTemplates::UIContainerTemplateKey,
                                                             BuildCoreGameplayUIContainer);
    return true;
}();

}  // namespace
}  // namespace game
