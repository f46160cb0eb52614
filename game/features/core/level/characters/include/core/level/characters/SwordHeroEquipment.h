#pragma once
// SwordHeroEquipment: swings while any enemy is within range to the right of the sword's x (the
// test is one-sided: enemies at or left of it count too). A swing shows the slash at the fire point
// (its motion is the template's clip) and, `_cooldownToApplyDamage` seconds later, damages every
// enemy in range with the sword's hit sound and hides. Main thread only.
#include "core/level/characters/DelayedHitHeroEquipment.h"

namespace game {

class SwordHeroEquipment final : public DelayedHitHeroEquipment {
  protected:
    HeroEquipmentType SoundType() const override { return HeroEquipmentType::Sword; }
    config::EquipmentType PerkType() const override { return config::EquipmentType::Sword; }

    void UpdateEnemyTarget() override;
    bool AllTargetsDead() override;
    void FireBullet() override;
    void UpdateBulletsActiveLogic() override;
    void TargetHit(BulletData& bulletData) override;

  private:
    bool EnemyInRange() const;
};

}  // namespace game
