#pragma once
// MagicWandHeroEquipment: bolts that arc from the fire point to where the first enemy in range
// stood when the bolt left (1 / bulletSpeed seconds of flight; even pool entries curve up, odd ones
// down, by up to 0.2 of the distance at mid-flight) and damage the weapon's current target when they
// arrive, which may be a newer target than the one they were aimed at; a target that is gone takes
// nothing. Ten bolts are pooled in advance. Main thread only.
#include <memory>

#include "core/level/characters/HeroEquipment.h"
#include "engine/core/SceneObject.h"

namespace game {

class MagicWandHeroEquipment : public HeroEquipment {
  public:
    // Editor fields.
    engine::Handle<engine::SceneObject> _firePoint;
    int _initialBulletCount = 10;

    void Init(const CoreGameplayContext& context, std::function<void()> heroAttackAction) override;

    // The enemy the wand aims at; null when none or gone.
    std::shared_ptr<IEnemy> TargetEnemy() const { return _targetEnemy.lock(); }

  protected:
    HeroEquipmentType SoundType() const override { return HeroEquipmentType::MagicWand; }
    config::EquipmentType PerkType() const override { return config::EquipmentType::MagicWand; }

    void UpdateEnemyTarget() override;
    bool AllTargetsDead() override;
    void FireBullet() override;
    void UpdateBulletsActiveLogic() override;
    void TargetHit(BulletData& bulletData) override;

    // The arc flight shared with the poison vial.
    void FlyArcs();
    engine::Vec3 FirePosition() const;
    // Aims `bullet` at the target's current position and shows it at the fire point.
    BulletData& LaunchAtTarget();

    std::weak_ptr<IEnemy> _targetEnemy;
    // The target's address, read only while _targetEnemy has not expired: the frame's check of the
    // target then takes no reference (main thread only, so nothing frees it in between).
    IEnemy* _targetEnemyAddress = nullptr;
    float _heroXPos = 0;
};

// The point of an arc flight at t in [0, 1]: the straight line from `start` to `target` lifted (even
// pool index) or lowered (odd) by 4 t (1 - t) 0.2 |target - start|.
engine::Vec3 ArcPoint(engine::Vec3 start, engine::Vec3 target, float t, std::size_t poolIndex);

}  // namespace game
