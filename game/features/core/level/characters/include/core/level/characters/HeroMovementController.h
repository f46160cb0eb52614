#pragma once
// HeroMovementController: the trigger in front of the hero (on layer
// character_layers::kHeroMovementTrigger, which balls never meet). The hero walks while no live
// enemy is inside it: an enemy counts from its arrival until its death (leaving is not watched).
// Each enemy counts once however many of its colliders enter, and one that is already dead when it
// enters, or is destroyed without dying, does not hold the hero. Every change of the count tells
// the hero service whether the hero moves (it ignores calls that change nothing). Main thread only.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/events/Event.h"

namespace game {

class CoreGameplayContext;
class HeroService;
class EnemiesService;
class Enemy;
class IEnemy;

class HeroMovementController final : public engine::Component {
  public:
    void Init(const CoreGameplayContext& context);

    // The live enemies in the trigger, in order of arrival.
    std::size_t EnemiesInMovementRange() const { return _enemiesInMovementRange.size(); }

  protected:
    void OnTriggerEnter(const engine::Collision& contact) override;
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    void OnEnemyDead(const std::shared_ptr<IEnemy>& enemy);
    // Drops dead and destroyed enemies; true when it dropped any.
    bool DropGone();
    void UpdateMovingState();

    std::shared_ptr<HeroService> _heroService;
    std::shared_ptr<EnemiesService> _enemiesService;
    std::vector<engine::Handle<Enemy>> _enemiesInMovementRange;
    engine::events::Subscription _enemyDeadSubscription;
};

}  // namespace game
