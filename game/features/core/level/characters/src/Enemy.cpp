/*
 * Runs one enemy from spawn to removal: it walks left until the hero is in range, then stands and
 * attacks on a cooldown. Init must come first, as it supplies the settings, the health and the
 * subscriptions; OnUpdate does nothing without settings. Damage goes through CharacterHealth,
 * whose death event leads back to OnCharacterDead, which informs the enemies service and schedules
 * the object's destruction.
 */
#include "core/level/characters/Enemy.h"

#include "config/generated/PerkType.h"
#include "core/audio/AudioManager.h"
#include "core/context/CoreGameplayContext.h"
#include "core/level/characters/CharacterHealthDisplay.h"
#include "core/level/characters/Hero.h"
#include "core/services/enemies/EnemiesService.h"
#include "core/services/perks/PerksService.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

// These names must match the ones declared on the animator by AnimateFigure.
const int Enemy::IsWalkingState = engine::render::Animator::StringToHash("IsWalking");
const int Enemy::IsDeadState = engine::render::Animator::StringToHash("IsDead");
const int Enemy::AttackTrigger = engine::render::Animator::StringToHash("Attack");
const int Enemy::HurtTrigger = engine::render::Animator::StringToHash("Hurt");
const int Enemy::DieTrigger = engine::render::Animator::StringToHash("Die");

void Enemy::Init(const CoreGameplayContext& context, EnemySettingsPtr enemySettings, int worldSpawnPos,
                 engine::Handle<Hero> hero) {
    ENGINE_ASSERT_MAIN_THREAD();
    _perksService = context.PerksService();
    _enemiesService = context.EnemiesService();
    _hero = std::move(hero);
    _enemySettings = std::move(enemySettings);
    _worldSpawnPos = worldSpawnPos;

    // Only the hero's x is taken, and only once, so a later move of the hero does not shift the
    // stopping point. Without a hero the target is the enemy's own spawn position.
    _targetPosition = GetTransform().Position();
    if (auto* h = _hero.Get()) _targetPosition.x = h->GetTransform().Position().x;

    // Created before the display is initialised, because the display reads it at once and keeps a
    // pointer to it.
    _characterHealth = std::make_unique<CharacterHealth>(_enemySettings->heatlh);
    if (auto* display = _characterHealthDisplay.Get()) display->Init(*_characterHealth);

    const float baseSpeed = _enemiesService ? _enemiesService->EnemyBaseMovementSpeed() : 0.f;
    _currentSpeed = baseSpeed + _enemySettings->movementSpeed;
    if (auto* animator = _animator.Get()) animator->SetBool(IsWalkingState, true);

    if (_enemiesService) {
        // The event carries the new base speed, so the enemy's own speed is added again: base 0.5
        // and own 1 give 1.5.
        _speedSubscription = _enemiesService->EnemyBaseMovementSpeedChanged.Add(
            [this](float heroSpeed) { _currentSpeed = _enemySettings->movementSpeed + heroSpeed; });
    }
    _deadSubscription = _characterHealth->CharacterDead.Add([this] { OnCharacterDead(); });
}

engine::Vec2 Enemy::WorldPosition() const {
    return GetTransform().Position().xy();
}

// The perk's bonus is a flat addition to the row's reward; a missing service or missing settings
// count as 0.
int Enemy::GetCoinsReward() const {
    const int perk = _perksService ? _perksService->GetPerkValue(config::PerkType::MoreCoinsOnKill) : 0;
    return (_enemySettings ? _enemySettings->coinsReward : 0) + perk;
}

int Enemy::GetExperienceReward() const {
    const int perk = _perksService ? _perksService->GetPerkValue(config::PerkType::MoreXpOnKill) : 0;
    return (_enemySettings ? _enemySettings->xpReward : 0) + perk;
}

void Enemy::OnUpdate() {
    if (_dead || !_enemySettings) return;
    const float dt = engine::Time::DeltaTime();
    if (dt <= 0) return;  // time is held: no step and no attack
    if (!_targetReached) {
        engine::Vec3 position = GetTransform().Position();
        position.x -= _currentSpeed * dt;
        GetTransform().SetPosition(position);
        // With the hero at x = -2 and a range of 0.5, the enemy stops once its x is -1.5 or less.
        // The test follows the step, so a long frame can carry it somewhat further. Attacks start
        // on a later frame.
        if (_enemySettings->range >= position.x - _targetPosition.x) {
            _targetReached = true;
            if (auto* animator = _animator.Get()) animator->SetBool(IsWalkingState, false);
        }
        return;
    }
    _attackCooldwon -= dt;
    if (_attackCooldwon <= 0) {
        // The cooldown is reset, not added to, so a long frame gives one attack and the overshoot
        // is dropped.
        _attackCooldwon = _enemySettings->attackCooldown;
        Attack();
    }
}

void Enemy::Attack() {
    if (auto* animator = _animator.Get()) animator->SetTrigger(AttackTrigger);
    if (auto* audio = AudioManager::Instance()) audio->PlayEnemyAttackSound(_enemyClass);
    // The damage lands at once and does not wait for the lunge to reach its height.
    if (auto* hero = _hero.Get()) hero->Damage(_enemySettings->damage);
}

void Enemy::Damage(int damage) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (auto* flasher = _spriteFlasher.Get()) flasher->Flash(_damageColor, _damageDuration);
    // Set before the damage is applied, because a fatal blow raises death inside ApplyDamage and
    // sets the Die trigger there. An enemy that is already dead still flashes, but its health no
    // longer changes.
    if (auto* animator = _animator.Get()) animator->SetTrigger(HurtTrigger);
    if (_characterHealth) _characterHealth->ApplyDamage(damage);
    if (auto* audio = AudioManager::Instance()) audio->PlayEquipmentHitSound(HeroEquipmentType::MagicWand);
}

// Runs once per enemy, since CharacterHealth raises death only once.
void Enemy::OnCharacterDead() {
    if (auto* animator = _animator.Get()) {
        animator->SetBool(IsDeadState, true);
        animator->SetTrigger(DieTrigger);
    }
    if (auto* audio = AudioManager::Instance()) audio->PlayEnemyDyingSound(_enemyClass);
    if (_enemiesService) _enemiesService->OnEnemyDead(std::static_pointer_cast<Enemy>(shared_from_this()));
    _dead = true;
    // The delay leaves the object in the scene for its death effects; `_dead` keeps OnUpdate from
    // moving it or attacking meanwhile.
    GetScene().Destroy(&Owner(), kDestroyDelay);
}

// The speed handler captures `this` and the service can outlive the enemy, so the subscription
// must end here.
void Enemy::OnDestroy() {
    _speedSubscription.Dispose();
    _deadSubscription.Dispose();
}

}  // namespace game
