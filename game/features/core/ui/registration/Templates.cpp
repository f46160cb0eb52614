// The "CoreGameplayUIContainer" template: a transparent full-screen interface root (the world shows
// through it) with the HUD root below it; the HUD's widgets and the popups join it later.
#include "core/data/GameplayTemplates.h"
#include "core/ui/CoreGameplayUIContainer.h"
#include "engine/assets/AssetSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace game {
namespace {

engine::Handle<engine::SceneObject> BuildUIContainer(engine::Scene& scene, engine::SceneObject* parent) {
    auto root = engine::ui::CreateElement(scene, "CoreGameplayUIContainer", parent);
    root->Stretch();
    auto hud = engine::ui::CreateElement(scene, "HudParent", &root->Owner());
    hud->Stretch();
    auto container = root->Owner().AddComponent<CoreGameplayUIContainer>();
    container->SetHudParentObject(hud->OwnerHandle());
    return root->OwnerHandle();
}

const bool kRegistered = [] {
    engine::assets::AssetSystem::Instance().RegisterTemplate(GameplayTemplates::UIContainerTemplateKey,
                                                             BuildUIContainer);
    return true;
}();

}  // namespace
}  // namespace game
