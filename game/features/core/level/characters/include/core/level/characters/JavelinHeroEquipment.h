#pragma once
// JavelinHeroEquipment: throws while an enemy spawned on one of the row's lanes
// (damageEnemySpawnedInPos) is in range. A throw shows the javelin at the fire point (its flight is
// the template's own clip) and, `_cooldownToApplyDamage` seconds later, damages every enemy in
// range from those lanes with the javelin's hit sound; the view hides after kFlightTime. The hit
// always lands, once, no later than the hide, whatever the frame rate or the cooldown: a frame that
// crosses both times applies the hit and then hides. Main thread only.
#include "core/level/characters/DelayedHitHeroEquipment.h"

namespace game {

class JavelinHeroEquipment final : public DelayedHitHeroEquipment {
  public:
    // Seconds a throw stays shown.
    static constexpr float kFlightTime = 0.49f;

    JavelinHeroEquipment() { _cooldownToApplyDamage = 0.6f; }

  protected:
    HeroEquipmentType SoundType() const override { return HeroEquipmentType::Javelin; }
    config::EquipmentType PerkType() const override { return config::EquipmentType::Javelin; }

    void UpdateEnemyTarget() override;
    bool AllTargetsDead() override;
    void FireBullet() override;
    void UpdateBulletsActiveLogic() override;
    void TargetHit(BulletData& bulletData) override;

  private:
    bool EnemyOnLanesInRange() const;
};

}  // namespace game
