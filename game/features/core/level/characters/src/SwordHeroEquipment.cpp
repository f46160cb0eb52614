/*
 * Shows a slash at the fire point and leaves the timing of the blow to AdvanceDelayedHits.
 * TargetHit searches the range afresh, so it strikes the enemies near the hero then, not those
 * seen as the swing began.
 */
#include "core/level/characters/SwordHeroEquipment.h"

#include "core/services/enemies/EnemiesService.h"

namespace game {

bool SwordHeroEquipment::EnemyInRange() const {
    return EnemiesService && EnemiesService->IsEnemyInRange(_heroXPos, CharacterEquipmentSettings->range);
}

void SwordHeroEquipment::UpdateEnemyTarget() {
    HasTargetEnemy = EnemyInRange();
}

bool SwordHeroEquipment::AllTargetsDead() {
    return !EnemyInRange();
}

void SwordHeroEquipment::FireBullet() {
    ShowAtFirePoint();
}

void SwordHeroEquipment::UpdateBulletsActiveLogic() {
    AdvanceDelayedHits(false);
}

void SwordHeroEquipment::TargetHit(BulletData& /*bulletData*/) {
    if (EnemiesService)
        EnemiesService->TryGetEnemiesInRange(_heroXPos, CharacterEquipmentSettings->range, _targetEnemies);
    HitAll(_targetEnemies);
}

}  // namespace game
