#include "core/ui/CoreGameplayUIContainer.h"

namespace game {

void CoreGameplayUIContainer::Init(const CoreGameplayContext&) {}

engine::Handle<engine::SceneObject> CoreGameplayUIContainer::HudParentObject() const {
    return _hudParentObject ? _hudParentObject : OwnerHandle();
}

void CoreGameplayUIContainer::InvokeGoToMainMenu() {
    if (!GoToMainMenu.Empty()) GoToMainMenu.Invoke();
}

}  // namespace game
