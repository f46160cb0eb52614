/*
 * Treats the hero as its own target: it has one for as long as the hero lives, and its hit heals
 * the hero by Damage() where other weapons would hurt an enemy.
 */
#include "core/level/characters/ShurikenHeroEquipment.h"

#include "core/level/characters/Hero.h"

namespace game {

bool ShurikenHeroEquipment::HeroAlive() const {
    const Hero* hero = _hero.Get();
    return hero && !hero->Dead();
}

void ShurikenHeroEquipment::UpdateEnemyTarget() {
    HasTargetEnemy = HeroAlive();
}

bool ShurikenHeroEquipment::AllTargetsDead() {
    return !HeroAlive();
}

void ShurikenHeroEquipment::FireBullet() {
    ShowAtFirePoint();
}

void ShurikenHeroEquipment::UpdateBulletsActiveLogic() {
    // The view plays on until the next throw.
    AdvanceDelayedHits(true);
}

void ShurikenHeroEquipment::TargetHit(BulletData& /*bulletData*/) {
    if (auto* hero = _hero.Get()) hero->Heal(Damage());
}

}  // namespace game
