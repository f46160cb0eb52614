#pragma once
// ShurikenHeroEquipment: the heal potion. From its unlocking until the hero dies it throws every
// attackCooldown seconds, with or without enemies: the potion shows at the fire point (restarting
// its clip) and, `_cooldownToApplyDamage` seconds later, heals the hero by the row's damage plus the
// HealPotion perks (Hero::Heal plays the heal sound); the view stays shown until the next throw.
// Its sounds are the `Shuriken` entries. Main thread only.
#include "core/level/characters/DelayedHitHeroEquipment.h"

namespace game {

class Hero;

class ShurikenHeroEquipment final : public DelayedHitHeroEquipment {
  public:
    // Editor field: the hero it heals.
    engine::Handle<game::Hero> _hero;

  protected:
    HeroEquipmentType SoundType() const override { return HeroEquipmentType::Shuriken; }
    config::EquipmentType PerkType() const override { return config::EquipmentType::HealPotion; }

    void UpdateEnemyTarget() override;
    bool AllTargetsDead() override;
    void FireBullet() override;
    void UpdateBulletsActiveLogic() override;
    void TargetHit(BulletData& bulletData) override;

  private:
    bool HeroAlive() const;
};

}  // namespace game
