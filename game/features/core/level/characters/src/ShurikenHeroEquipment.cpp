#include "core/level/characters/ShurikenHeroEquipment.h"

#include "core/level/characters/Hero.h"
#include "engine/core/Time.h"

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
    const float dt = engine::Time::DeltaTime();
    for (auto& bullet : BulletPool) {
        if (!bullet.Active) continue;
        bullet.Progress += dt;
        if (bullet.Progress > _cooldownToApplyDamage) {
            if (bullet.OnHit) bullet.OnHit();
            bullet.Active = false;  // the view plays on until the next throw
        }
    }
}

void ShurikenHeroEquipment::TargetHit(BulletData& /*bulletData*/) {
    if (auto* hero = _hero.Get()) hero->Heal(Damage());
}

}  // namespace game
