#pragma once
// HeroEquipmentBullet: the root component of a projectile template (a weapon pools its views).
// SetActive shows or hides the view; showing it restarts its flight clip, when the template has
// one, so the view's own motion starts over with every shot. ChangeEquipmentIcon sets the icon
// renderer's sprite when the template has an icon renderer. Main thread only.
#include "engine/core/Component.h"
#include "engine/render/ClipAnimation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class HeroEquipmentBullet final : public engine::Component {
  public:
    // Editor fields (both optional).
    engine::Handle<engine::render::SpriteRenderer> _equipmentIconRenderer;
    engine::Handle<engine::render::ClipAnimation> _flightAnimation;

    void SetActive(bool active);
    void ChangeEquipmentIcon(const engine::render::SpritePtr& sprite);
    bool IsShown() const;

  protected:
    void OnCreate() override;

  private:
    bool _updateIcon = false;
};

}  // namespace game
