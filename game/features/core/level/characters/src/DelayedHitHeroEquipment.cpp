/*
 * Shared mechanics for equipment whose hit lands a fixed time after the throw. ShowAtFirePoint
 * arms a pooled bullet and shows its view, AdvanceDelayedHits counts its time and fires OnHit, and
 * HitAll deals the damage to the enemies a subclass has gathered. Progress here is seconds since
 * the throw, not a fraction of a flight.
 */
#include "core/level/characters/DelayedHitHeroEquipment.h"

#include "core/services/enemies/IEnemy.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"

namespace game {

void DelayedHitHeroEquipment::Init(const CoreGameplayContext& context,
                                   std::function<void()> heroAttackAction) {
    ENGINE_ASSERT_MAIN_THREAD();
    HeroEquipment::Init(context, std::move(heroAttackAction));
    _heroXPos = GetTransform().Position().x;
    CreateNewBullet();
}

HeroEquipment::BulletData& DelayedHitHeroEquipment::ShowAtFirePoint() {
    PlayLaunchSound();
    BulletData& bullet = GetFreeBullet();
    const engine::SceneObject* point = _firePoint.Get();
    bullet.StartPosition = point ? point->GetTransform().Position() : GetTransform().Position();
    bullet.Progress = 0;
    Arm(bullet);
    if (auto* view = bullet.HeroEquipmentBullet.Get()) {
        const float size = CharacterEquipmentSettings->visualSizeChange;
        view->GetTransform().SetPosition(bullet.StartPosition);
        view->GetTransform().SetLocalScale({size, size, size});
        // A view left shown (the heal potion's) is hidden first, so its clip starts over.
        view->SetActive(false);
        view->SetActive(true);
    }
    return bullet;
}

// An empty list makes no sound. The damage is read once, so every enemy in one hit takes the same
// amount; the caller's list comes back empty.
void DelayedHitHeroEquipment::HitAll(std::vector<EnemyPtr>& enemies) {
    if (enemies.empty()) return;
    PlayHitSound();
    const int damage = Damage();
    for (const auto& enemy : enemies) {
        PlayHitEffect(enemy->WorldPosition());
        enemy->Damage(damage);
    }
    enemies.clear();  // hold no enemy past its hit
}

}  // namespace game

namespace game {

// The comparison is strict and made once per frame: with a 0.6 s cooldown and 0.25 s frames the
// hit lands at 0.75 s.
void DelayedHitHeroEquipment::AdvanceDelayedHits(bool keepShown) {
    const float dt = engine::Time::DeltaTime();
    for (auto& bullet : BulletPool) {
        if (!bullet.Active) continue;
        bullet.Progress += dt;
        if (bullet.Progress <= _cooldownToApplyDamage) continue;
        if (bullet.OnHit) bullet.OnHit();
        // Either way the bullet stops being active, so it hits once; keepShown merely leaves the
        // view visible.
        if (keepShown) {
            bullet.Active = false;
        } else {
            Retire(bullet);
        }
    }
}

}  // namespace game
