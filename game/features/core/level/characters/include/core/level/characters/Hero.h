#pragma once
// Hero: the hero on the left of the combat area. It never moves: it walks on the spot while no enemy
// stands in its movement trigger (HeroMovementController) and stops while one does; enemies damage
// it, the heal potion heals it, and its death requests the lose popup, once.
//
// Init (third step of the level's Init), in this order: the movement controller's Init, each
// weapon's Init with a callback that plays the hero's "Attack" trigger, then the health (the
// configuration's first settings row's heroHealth) with its display, then the subscriptions to the
// health's death and to the hero service's walking state, and last "IsWalking" = true. A
// configuration without a settings row is logged and gives the hero 1 health. Every field is
// optional; everything lives as long as the level. Main thread only.
#include <memory>
#include <vector>

#include "core/level/characters/CharacterHealth.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/events/Event.h"
#include "engine/render/Animator.h"
#include "utilities/SpriteFlasher.h"

namespace game {

class CoreGameplayContext;
class HeroService;
class PopupManager;
class HeroMovementController;
class CharacterHealthDisplay;
class HeroEquipment;

class Hero final : public engine::Component {
  public:
    // Animator parameter ids.
    static const int IsWalkingState;
    static const int IsDeadState;
    static const int AttackTrigger;
    static const int HurtTrigger;
    static const int DieTrigger;

    // Editor fields.
    engine::Handle<HeroMovementController> _heroMovementController;
    engine::Handle<CharacterHealthDisplay> _characterHealthDisplay;
    engine::Handle<engine::render::Animator> _animator;
    std::vector<engine::Handle<HeroEquipment>> _heroEquipments;
    engine::Handle<SpriteFlasher> _spriteFlasher;
    engine::Color _damageColor{1, 0, 0, 1};
    float _damageDuration = 0.2f;

    void Init(const CoreGameplayContext& context);

    // An enemy's attack: the hurt animation (also once dead), then the damage.
    void Damage(int damage);
    // The heal potion's hit: its sound, then the heal.
    void Heal(int healDelta);

    bool Dead() const { return _dead; }
    // Null before Init.
    const CharacterHealth* Health() const { return _characterHealth.get(); }
    CharacterHealth* Health() { return _characterHealth.get(); }
    // How often the lose popup was requested (at most once).
    int LoseRequests() const { return _loseRequests; }

  protected:
    void OnDestroy() override;

  private:
    void OnCharacterDead();
    void OnHeroMovementSpeedChanged(bool moving);
    void RequestLosePopup();

    std::shared_ptr<HeroService> _heroService;
    engine::Handle<PopupManager> _popupManager;
    std::unique_ptr<CharacterHealth> _characterHealth;
    engine::events::Subscription _deadSubscription;
    engine::events::Subscription _speedSubscription;
    bool _dead = false;
    int _loseRequests = 0;
};

}  // namespace game
