/*
 * Throws a javelin that hits the enemies in range whose spawn position is among those in the
 * settings. The search for a target and the hit each ask EnemiesService with the same range and
 * positions, so the damage goes to those who qualify on landing, not at the throw.
 */
#include "core/level/characters/JavelinHeroEquipment.h"

#include "core/services/enemies/EnemiesService.h"
#include "engine/core/Time.h"

namespace game {

bool JavelinHeroEquipment::EnemyOnLanesInRange() const {
    return EnemiesService && EnemiesService->IsEnemyInRangeAndComesFromSpawnPos(
                                 _heroXPos, CharacterEquipmentSettings->range,
                                 CharacterEquipmentSettings->damageEnemySpawnedInPos);
}

void JavelinHeroEquipment::UpdateEnemyTarget() {
    HasTargetEnemy = EnemyOnLanesInRange();
}

bool JavelinHeroEquipment::AllTargetsDead() {
    return !EnemyOnLanesInRange();
}

void JavelinHeroEquipment::FireBullet() {
    // Clears the mark of an earlier throw; a reused bullet with Hit still set would never deal its
    // damage.
    ShowAtFirePoint().Hit = false;
}

void JavelinHeroEquipment::UpdateBulletsActiveLogic() {
    const float dt = engine::Time::DeltaTime();
    for (auto& bullet : BulletPool) {
        if (!bullet.Active) continue;
        // Progress counts seconds here, so it can be compared with both the flight time and the
        // damage delay.
        bullet.Progress += dt;
        const bool hides = bullet.Progress > kFlightTime;
        // The hit is due at its cooldown, but never after the javelin has gone.
        if (!bullet.Hit && (bullet.Progress > _cooldownToApplyDamage || hides)) {
            bullet.Hit = true;
            if (bullet.OnHit) bullet.OnHit();
        }
        if (hides) Retire(bullet);
    }
}

void JavelinHeroEquipment::TargetHit(BulletData& /*bulletData*/) {
    if (EnemiesService)
        EnemiesService->TryGetEnemiesInRangeThatComesFromSpawnPos(
            _heroXPos, CharacterEquipmentSettings->range, CharacterEquipmentSettings->damageEnemySpawnedInPos,
            _targetEnemies);
    HitAll(_targetEnemies);
}

}  // namespace game
