/*
 * Runs the loop shared by the hero's weapons: find a target, count down the cooldown, fire, and
 * advance the projectiles in flight. Projectiles live in a pool whose entries are armed for a shot
 * and retired for reuse. Init has to come first, since it fetches the settings that unlock the
 * weapon, and a level-up event later swaps those settings and the icons. Delayed shots of a burst
 * run as tasks that end with the weapon.
 */
#include "core/level/characters/HeroEquipment.h"

#include "core/audio/AudioManager.h"
#include "core/context/CoreGameplayContext.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/services/enemies/EnemiesService.h"
#include "core/services/hero/HeroService.h"
#include "core/services/perks/PerksService.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/tasks/Awaiters.h"

namespace game {

void HeroEquipment::Init(const CoreGameplayContext& context, std::function<void()> heroAttackAction) {
    ENGINE_ASSERT_MAIN_THREAD();
    PerksService = context.PerksService();
    EnemiesService = context.EnemiesService();
    _heroService = context.HeroService();
    _config = context.ScriptableConfig();
    // Points into _config, so it is valid only as long as that config is.
    _equipmentVisualsSettings = _config ? &_config->EquipmentVisualsSettings() : nullptr;
    _heroAttackAction = std::move(heroAttackAction);

    CharacterEquipmentSettings =
        _heroService ? _heroService->GetCurrentEquipmentSettings(_equipmentType) : nullptr;
    // Unlocked implies that CharacterEquipmentSettings is not null. The attack code reads the
    // settings without a check and relies on OnUpdate stopping locked weapons.
    _equipmentUnlocked = CharacterEquipmentSettings && CharacterEquipmentSettings->level > 0;
    // The level-1 icon whatever the level, as the buckets show it.
    _currentLevelSprite = IconOf(1);
    if (_heroService) {
        _levelUpSubscription = _heroService->CharacterEquipmentLevelUp.Add(
            [this](const EquipmentSettings& settings) { OnCharacterEquipmentLevelUp(settings); });
    }
}

void HeroEquipment::OnCharacterEquipmentLevelUp(const EquipmentSettings& settings) {
    // The event also carries other weapons' level-ups, so each weapon picks out its own type.
    if (!settings || settings->type != _equipmentType) return;
    // A cooldown already running keeps its remaining time; the new attackCooldown counts from the
    // next shot on.
    CharacterEquipmentSettings = settings;
    _equipmentUnlocked = settings->level > 0;
    // With no sprite for the new level the old icon stays. The sprite is also stored, because
    // projectiles created later take their icon from _currentLevelSprite.
    if (auto sprite = IconOf(settings->level)) {
        _currentLevelSprite = sprite;
        ChangeIcons(sprite);
    }
}

engine::render::SpritePtr HeroEquipment::IconOf(int level) const {
    engine::render::SpritePtr sprite;
    if (_equipmentVisualsSettings)
        _equipmentVisualsSettings->TryGetEquipmentSprite(_equipmentType, level, sprite);
    return sprite;
}

void HeroEquipment::ChangeIcons(const engine::render::SpritePtr& sprite) {
    for (auto& bullet : BulletPool) {
        if (auto* view = bullet.HeroEquipmentBullet.Get()) view->ChangeEquipmentIcon(sprite);
    }
}

void HeroEquipment::OnUpdate() {
    // With time standing still neither the target search nor the cooldown runs.
    if (!_equipmentUnlocked || engine::Time::DeltaTime() <= 0) return;
    if (HasTargetEnemy) {
        AttackEnemyTarget();
    } else {
        UpdateEnemyTarget();
    }
}

void HeroEquipment::AttackEnemyTarget() {
    if (AllTargetsDead()) {
        UpdateEnemyTarget();
        if (!HasTargetEnemy) {
            // With no target left, OnUpdate only searches and no longer advances projectiles, so
            // those in flight would hang in the air if they were not hidden here.
            HideActiveBullets();
            return;
        }
    }
    _attackCooldown -= engine::Time::DeltaTime();
    if (_attackCooldown <= 0) {
        // The overshoot is dropped: with a cooldown of 1 s, a countdown that ends at -0.02
        // restarts at 1, not 0.98. A long frame therefore gives one attack, not several.
        _attackCooldown = CharacterEquipmentSettings->attackCooldown;
        FireBullets();
        if (_heroAttackAction) _heroAttackAction();
    }
    UpdateBulletsActiveLogic();
}

void HeroEquipment::FireBullets() {
    FireBullet();
    // Starts at 1 because the first shot has already left: an amount of 3 starts two delayed
    // shots, and an amount of 1 starts none.
    for (int i = 1; i < CharacterEquipmentSettings->bulletAmountInOneAttack; ++i) {
        FireBulletRoutine(CharacterEquipmentSettings->cooldownInBulletsOfSameAttack,
                          DestroyCancellationToken())
            .Forget();
    }
}

engine::tasks::Task<void> HeroEquipment::FireBulletRoutine(float cooldown,
                                                           engine::tasks::CancellationToken token) {
    // Destroying the weapon cancels the wait. Returning at once keeps the task from touching
    // members of a destroyed object.
    try {
        co_await engine::tasks::Delay(cooldown, engine::tasks::DelayType::Scaled, token);
    } catch (const engine::tasks::OperationCanceledException&) {
        co_return;
    }
    // The burst's first shot may have killed its target: look again, and drop the shot when
    // nothing is left, rather than aim at a dead enemy or leave a projectile nobody advances.
    if (AllTargetsDead()) UpdateEnemyTarget();
    if (!HasTargetEnemy) co_return;
    FireBullet();
}

void HeroEquipment::HideActiveBullets() {
    for (auto& bullet : BulletPool) {
        if (bullet.Active) Retire(bullet);
    }
}

// The entry comes back still inactive, so it must be armed before the next call, or that call
// would hand out the same one.
HeroEquipment::BulletData& HeroEquipment::GetFreeBullet() {
    for (auto& bullet : BulletPool) {
        if (!bullet.Active) return bullet;
    }
    return CreateNewBullet();
}

HeroEquipment::BulletData& HeroEquipment::CreateNewBullet() {
    BulletData& bullet = BulletPool.emplace_back();
    if (_bulletTemplate) {
        auto object = _bulletTemplate->Instantiate(GetScene(), &Owner());
        bullet.HeroEquipmentBullet = object ? object->GetComponent<game::HeroEquipmentBullet>()
                                            : engine::Handle<game::HeroEquipmentBullet>();
        if (auto* view = bullet.HeroEquipmentBullet.Get()) {
            // A new projectile stays hidden until it is launched. It needs the icon now, since
            // ChangeIcons reaches only entries that were in the pool at the time.
            view->SetActive(false);
            view->ChangeEquipmentIcon(_currentLevelSprite);
        }
    }
    return bullet;
}

std::size_t HeroEquipment::IndexOf(const BulletData& bullet) const {
    for (std::size_t i = 0; i < BulletPool.size(); ++i) {
        // Compares addresses, not contents; a bullet from outside the pool gives the pool's size.
        if (&BulletPool[i] == &bullet) return i;
    }
    return BulletPool.size();
}

void HeroEquipment::Arm(BulletData& bullet) {
    // Only marks the entry as taken and sets its hit callback; showing the view is a separate
    // step.
    bullet.Active = true;
    BulletData* target = &bullet;  // deque entries stay in place
    bullet.OnHit = [this, target] { TargetHit(*target); };
}

void HeroEquipment::Retire(BulletData& bullet) {
    bullet.Active = false;
    if (auto* view = bullet.HeroEquipmentBullet.Get()) view->SetActive(false);
}

int HeroEquipment::ActiveBulletCount() const {
    int n = 0;
    for (const auto& bullet : BulletPool) n += bullet.Active ? 1 : 0;
    return n;
}

int HeroEquipment::Damage() const {
    // The perk bonus is added on top: a weapon damage of 12 with an extra of 3 gives 15.
    const int extra = PerksService ? PerksService->GetEquipmentExtraDamage(PerkType()) : 0;
    return (CharacterEquipmentSettings ? CharacterEquipmentSettings->damage : 0) + extra;
}

void HeroEquipment::PlayLaunchSound() const {
    if (auto* audio = AudioManager::Instance()) audio->PlayEquipmentLaunchSound(SoundType());
}

void HeroEquipment::PlayHitSound() const {
    if (auto* audio = AudioManager::Instance()) audio->PlayEquipmentHitSound(SoundType());
}

void HeroEquipment::PlayHitEffect(engine::Vec2 at) {
    auto* particles = _hitParticles.Get();
    if (!particles) return;
    // Moved before playing, so that the burst starts at the hit point; one particle object serves
    // every hit of the weapon.
    particles->GetTransform().SetPosition(at);
    particles->Play();
}

engine::Vec3 HeroEquipment::PositionOf(const IEnemy& enemy) {
    return enemy.WorldPosition();
}

void HeroEquipment::OnDestroy() {
    _levelUpSubscription.Dispose();
}

}  // namespace game
