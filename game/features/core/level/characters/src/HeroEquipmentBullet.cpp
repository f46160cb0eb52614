/*
 * Shows or hides one pooled projectile and swaps its icon, replaying the flight animation each
 * time it is shown.
 */
#include "core/level/characters/HeroEquipmentBullet.h"

#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"

namespace game {

void HeroEquipmentBullet::OnCreate() {
    _updateIcon = static_cast<bool>(_equipmentIconRenderer);
}

void HeroEquipmentBullet::SetActive(bool active) {
    ENGINE_ASSERT_MAIN_THREAD();
    Owner().SetActive(active);
    if (!active) return;
    // Played after the object is active, so a reused projectile starts its flight afresh.
    if (auto* flight = _flightAnimation.Get()) flight->Play();
}

void HeroEquipmentBullet::ChangeEquipmentIcon(const engine::render::SpritePtr& sprite) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_updateIcon || !sprite) return;
    if (auto* icon = _equipmentIconRenderer.Get()) icon->SetSprite(sprite);
}

bool HeroEquipmentBullet::IsShown() const {
    return Owner().ActiveSelf();
}

}  // namespace game
