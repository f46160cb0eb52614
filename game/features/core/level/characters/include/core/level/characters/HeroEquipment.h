#pragma once
// HeroEquipment: the base of the hero's five weapons. A weapon is locked while its equipment row's
// level is 0 (or its kind has no row) and works from level 1 on, with the numbers of the current row
// of `_equipmentType`, which the hero service replaces at every level-up.
//
// Each frame an unlocked weapon either searches (UpdateEnemyTarget) or attacks: when all its targets
// are gone it searches again, and with nothing found hides its projectiles in flight (they never
// hit); otherwise its attack cooldown runs down by the scaled frame time and at 0 or less it is
// reset to the row's attackCooldown and a burst is fired (the first shot at once, the others
// together cooldownInBulletsOfSameAttack later) with the hero's attack animation; then the
// projectiles advance. A later shot of a burst whose targets have gone meanwhile looks for new ones
// and is dropped when there are none, so it never aims at a dead enemy or waits in the air. While
// time is held (time scale 0) nothing happens.
//
// Projectile views come from `_bulletTemplate`, created under the weapon's object and pooled: a
// shot takes the first inactive one, the pool grows on demand and never shrinks. Hits go through
// the enemies service's range queries and IEnemy, never a downcast. Damage is the row's damage plus
// PerksService::GetEquipmentExtraDamage of the weapon's perk type. Routines stop when the weapon is
// destroyed. Main thread only.
#include <deque>
#include <functional>
#include <memory>

#include "config/generated/CharacterEquipmentSettings.h"
#include "config/generated/EquipmentType.h"
#include "core/audio/HeroEquipmentType.h"
#include "core/level/characters/HeroEquipmentBullet.h"
#include "engine/assets/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/events/Event.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Sprite.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"

namespace game {

class CoreGameplayContext;
class PerksService;
class EnemiesService;
class HeroService;
class EquipmentVisualsSettings;
class GameplayConfigScriptable;
class IEnemy;

class HeroEquipment : public engine::Component {
  public:
    using EquipmentSettings = std::shared_ptr<const config::CharacterEquipmentSettings>;
    using EnemyPtr = std::shared_ptr<IEnemy>;

    struct BulletData {
        engine::Handle<game::HeroEquipmentBullet> HeroEquipmentBullet;
        bool Active = false;  // in flight, or waiting for its hit
        std::function<void()> OnHit;
        bool Hit = false;  // the hit has been applied (the javelin)
        engine::Vec3 StartPosition;
        engine::Vec3 TargetPosition;
        float Progress = 0;
    };

    // Editor fields.
    config::EquipmentType _equipmentType = config::EquipmentType::None;
    std::shared_ptr<const engine::assets::ObjectTemplate> _bulletTemplate;
    // Optional: emitted at each place a hit lands.
    engine::Handle<engine::render::ParticleBurst> _hitParticles;

    // The base set-up; each weapon adds its own steps after it.
    virtual void Init(const CoreGameplayContext& context, std::function<void()> heroAttackAction);

    bool EquipmentUnlocked() const { return _equipmentUnlocked; }
    bool HasTarget() const { return HasTargetEnemy; }
    const EquipmentSettings& CurrentSettings() const { return CharacterEquipmentSettings; }
    float AttackCooldownLeft() const { return _attackCooldown; }
    const std::deque<BulletData>& Bullets() const { return BulletPool; }
    int ActiveBulletCount() const;
    const engine::render::SpritePtr& CurrentLevelSprite() const { return _currentLevelSprite; }

  protected:
    // Which sound keys and which perk type the weapon uses.
    virtual HeroEquipmentType SoundType() const = 0;
    virtual config::EquipmentType PerkType() const = 0;

    virtual void UpdateEnemyTarget() {}
    virtual bool AllTargetsDead() { return false; }
    virtual void FireBullet() {}
    virtual void UpdateBulletsActiveLogic() {}
    virtual void TargetHit(BulletData& /*bulletData*/) {}

    void OnUpdate() override;
    void OnDestroy() override;

    void AttackEnemyTarget();
    void FireBullets();
    void HideActiveBullets();
    BulletData& GetFreeBullet();
    BulletData& CreateNewBullet();
    // The pool index of a projectile.
    std::size_t IndexOf(const BulletData& bullet) const;
    // Activates `bullet` with its hit callback bound to TargetHit of that projectile.
    void Arm(BulletData& bullet);
    void Retire(BulletData& bullet);

    int Damage() const;
    void PlayLaunchSound() const;
    void PlayHitSound() const;
    void PlayHitEffect(engine::Vec2 at);
    static engine::Vec3 PositionOf(const IEnemy& enemy);

    std::shared_ptr<game::PerksService> PerksService;
    std::shared_ptr<game::EnemiesService> EnemiesService;
    EquipmentSettings CharacterEquipmentSettings;
    std::shared_ptr<HeroService> _heroService;
    const EquipmentVisualsSettings* _equipmentVisualsSettings = nullptr;  // owned by the run's config
    bool HasTargetEnemy = false;
    std::deque<BulletData> BulletPool;  // a deque: growing it leaves the other entries in place
    std::function<void()> _heroAttackAction;
    bool _equipmentUnlocked = false;
    float _attackCooldown = 0;
    engine::render::SpritePtr _currentLevelSprite;

  private:
    engine::tasks::Task<void> FireBulletRoutine(float cooldown, engine::tasks::CancellationToken token);
    void OnCharacterEquipmentLevelUp(const EquipmentSettings& settings);
    void ChangeIcons(const engine::render::SpritePtr& sprite);
    engine::render::SpritePtr IconOf(int level) const;

    std::shared_ptr<const GameplayConfigScriptable> _config;
    engine::events::Subscription _levelUpSubscription;
};

}  // namespace game
