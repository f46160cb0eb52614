/*
 * Lobs a vial through LaunchAtTarget and scales its view by the configured size. On landing, the
 * cloud and puddle appear at the point aimed for, while the damage is centred on the target's
 * present position, or on that same point if the target is gone.
 */
#include "core/level/characters/PoisonVialHeroEquipment.h"

#include <vector>

#include "core/services/enemies/EnemiesService.h"

namespace game {

void PoisonVialHeroEquipment::FireBullet() {
    BulletData& bullet = LaunchAtTarget();
    const float size = CharacterEquipmentSettings->visualSizeChange;
    if (auto* view = bullet.HeroEquipmentBullet.Get()) view->GetTransform().SetLocalScale({size, size, size});
}

void PoisonVialHeroEquipment::TargetHit(BulletData& bulletData) {
    if (auto* particles = _poisonParticles.Get()) {
        particles->GetTransform().SetPosition(bulletData.TargetPosition);
        particles->Play();
    }
    const float area = CharacterEquipmentSettings->areaDamageRange;
    if (auto* puddle = _poisonArea.Get()) {
        puddle->GetTransform().SetPosition(bulletData.TargetPosition);
        puddle->GetTransform().SetLocalScale({2 * area, 2 * area, 1});
        puddle->Play();
    }
    PlayHitSound();
    auto target = _targetEnemy.lock();
    const engine::Vec2 centre = target ? target->WorldPosition() : bulletData.TargetPosition.xy();
    std::vector<EnemyPtr> enemies;
    if (!EnemiesService || !EnemiesService->TryGetEnemiesInRange(centre, area, enemies)) return;
    // Read once before the loop, so each enemy caught in the area takes the same amount.
    const int damage = Damage();
    for (const auto& enemy : enemies) enemy->Damage(damage);
}

}  // namespace game
