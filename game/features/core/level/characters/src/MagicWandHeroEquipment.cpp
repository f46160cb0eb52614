/*
 * Aims at an enemy in range and fires pooled bullets that curve to the point where it stood at
 * launch. UpdateEnemyTarget stores the target, LaunchAtTarget copies its position into a bullet,
 * and FlyArcs moves the active bullets each update until they arrive, run their OnHit and are
 * retired. Init has to come first, since it fills the pool and records the x that range is
 * measured from.
 */
#include "core/level/characters/MagicWandHeroEquipment.h"

#include <algorithm>
#include <cmath>

#include "core/services/enemies/EnemiesService.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"

namespace game {

engine::Vec3 ArcPoint(engine::Vec3 start, engine::Vec3 target, float t, std::size_t poolIndex) {
    const engine::Vec3 d = target - start;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The parabola is 0 at both ends and peaks at a fifth of the distance: over 10 units, t = 0.5
    // gives 2 and t = 0.25 gives 1.5.
    const float h = 4 * t * (1 - t) * 0.2f * distance;
    engine::Vec3 point = engine::Vec3::Lerp(start, target, t);
    // Even pool slots bend upwards and odd ones downwards, so neighbouring bullets take different
    // paths.
    point.y += poolIndex % 2 == 0 ? h : -h;
    return point;
}

void MagicWandHeroEquipment::Init(const CoreGameplayContext& context,
                                  std::function<void()> heroAttackAction) {
    ENGINE_ASSERT_MAIN_THREAD();
    HeroEquipment::Init(context, std::move(heroAttackAction));
    _heroXPos = GetTransform().Position().x;
    for (int i = 0; i < _initialBulletCount; ++i) CreateNewBullet();
}

void MagicWandHeroEquipment::UpdateEnemyTarget() {
    EnemyPtr enemy;
    HasTargetEnemy = EnemiesService &&
                     EnemiesService->TryGetEnemyInRange(_heroXPos, CharacterEquipmentSettings->range, enemy);
    _targetEnemy = enemy;
    _targetEnemyAddress = enemy.get();
}

bool MagicWandHeroEquipment::AllTargetsDead() {
    // The expired test comes first so that the raw address is not read once the enemy is gone.
    return _targetEnemy.expired() || !_targetEnemyAddress || _targetEnemyAddress->Dead();
}

engine::Vec3 MagicWandHeroEquipment::FirePosition() const {
    const engine::SceneObject* point = _firePoint.Get();
    return point ? point->GetTransform().Position() : GetTransform().Position();
}

HeroEquipment::BulletData& MagicWandHeroEquipment::LaunchAtTarget() {
    PlayLaunchSound();
    BulletData& bullet = GetFreeBullet();
    bullet.StartPosition = FirePosition();
    auto target = _targetEnemy.lock();
    // With no live target the bullet ends where it starts, giving an arc of zero height.
    bullet.TargetPosition = target ? PositionOf(*target) : bullet.StartPosition;
    bullet.Progress = 0;
    Arm(bullet);
    if (auto* view = bullet.HeroEquipmentBullet.Get()) {
        view->GetTransform().SetPosition(bullet.StartPosition);
        view->SetActive(true);
    }
    return bullet;
}

void MagicWandHeroEquipment::FireBullet() {
    LaunchAtTarget();
}

void MagicWandHeroEquipment::UpdateBulletsActiveLogic() {
    FlyArcs();
}

void MagicWandHeroEquipment::FlyArcs() {
    // Speed is in flights per second, not units: at 2, a bullet arrives after 0.5 s however far
    // the target is.
    const float step = engine::Time::DeltaTime() * CharacterEquipmentSettings->bulletSpeed;
    for (std::size_t i = 0; i < BulletPool.size(); ++i) {
        BulletData& bullet = BulletPool[i];
        if (!bullet.Active) continue;
        bullet.Progress += step;
        // Clamping puts the last position exactly on the target even when a long frame overshoots.
        const float t = std::clamp(bullet.Progress, 0.f, 1.f);
        if (auto* view = bullet.HeroEquipmentBullet.Get())
            view->GetTransform().SetPosition(ArcPoint(bullet.StartPosition, bullet.TargetPosition, t, i));
        if (t >= 1) {
            if (bullet.OnHit) bullet.OnHit();
            Retire(bullet);
        }
    }
}

void MagicWandHeroEquipment::TargetHit(BulletData& bulletData) {
    auto target = _targetEnemy.lock();
    PlayHitEffect(target ? target->WorldPosition() : bulletData.TargetPosition.xy());
    if (target) target->Damage(Damage());
}

}  // namespace game
