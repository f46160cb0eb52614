#pragma once
// Enemy: the component at the root of an enemy template. After Init it walks left toward the hero
// at its row's movementSpeed plus the hero's walking speed (so it closes in faster while the hero
// walks), stops once it stands within its row's range of the hero's x, and from the next frame
// attacks every attackCooldown seconds: "Attack" trigger, its class's attack sound, the row's damage
// to the hero at once. Nothing moves or attacks while time is held (time scale 0).
//
// A weapon's Damage plays the hurt flash and "Hurt" trigger, applies the damage and plays the
// wand's hit sound (for every weapon; also on a dead enemy). Its death, in this order: "IsDead" and
// "Die", its class's dying sound, EnemiesService::OnEnemyDead (Dead still false during it), Dead,
// and the destruction of its object after 1 s of game time. A kill pays the row's rewards plus the
// MoreCoinsOnKill and MoreXpOnKill perks. Every visual field is optional. Main thread only.
#include <memory>

#include "config/generated/EnemySettings.h"
#include "core/audio/EnemyClass.h"
#include "core/level/characters/CharacterHealth.h"
#include "core/services/enemies/IEnemy.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/events/Event.h"
#include "engine/render/Animator.h"
#include "utilities/SpriteFlasher.h"

namespace game {

class CoreGameplayContext;
class PerksService;
class EnemiesService;
class Hero;
class CharacterHealthDisplay;

class Enemy final : public engine::Component, public IEnemy {
  public:
    using EnemySettingsPtr = std::shared_ptr<const config::EnemySettings>;

    // Animator parameter ids.
    static const int IsWalkingState;
    static const int IsDeadState;
    static const int AttackTrigger;
    static const int HurtTrigger;
    static const int DieTrigger;

    // Seconds of game time between the death and the destruction of the object.
    static constexpr float kDestroyDelay = 1;

    // Editor fields.
    engine::Handle<CharacterHealthDisplay> _characterHealthDisplay;
    engine::Handle<engine::render::Animator> _animator;
    game::EnemyClass _enemyClass = game::EnemyClass::Melee;
    engine::Handle<SpriteFlasher> _spriteFlasher;
    engine::Color _damageColor{1, 0, 0, 1};
    float _damageDuration = 0.2f;

    // `hero` is the level's hero (its spawner's); `enemySettings` must not be null.
    void Init(const CoreGameplayContext& context, EnemySettingsPtr enemySettings, int worldSpawnPos,
              engine::Handle<Hero> hero);

    // IEnemy.
    engine::Vec2 WorldPosition() const override;
    int WorldSpawnPos() const override { return _worldSpawnPos; }
    int GetCoinsReward() const override;
    int GetExperienceReward() const override;
    bool Dead() const override { return _dead; }
    void Damage(int damage) override;

    game::EnemyClass EnemyClass() const { return _enemyClass; }
    const EnemySettingsPtr& Settings() const { return _enemySettings; }
    // Null before Init.
    const CharacterHealth* Health() const { return _characterHealth.get(); }
    CharacterHealth* Health() { return _characterHealth.get(); }
    bool TargetReached() const { return _targetReached; }
    float CurrentSpeed() const { return _currentSpeed; }
    // The x at which the enemy aims: the hero's at Init.
    float TargetX() const { return _targetPosition.x; }

  protected:
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    void Attack();
    void OnCharacterDead();

    std::shared_ptr<PerksService> _perksService;
    std::shared_ptr<EnemiesService> _enemiesService;
    engine::Handle<Hero> _hero;
    EnemySettingsPtr _enemySettings;
    engine::Vec3 _targetPosition;
    std::unique_ptr<CharacterHealth> _characterHealth;
    bool _targetReached = false;
    float _attackCooldwon = 0;
    float _currentSpeed = 0;
    int _worldSpawnPos = 0;
    bool _dead = false;
    engine::events::Subscription _speedSubscription;
    engine::events::Subscription _deadSubscription;
};

}  // namespace game
