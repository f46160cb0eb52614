#pragma once
// PachinkoBonusMultiplier: a multiplier gate of a board layout, a trigger that balls pass through.
// Each collider that enters it releases (multiplier - 1) extra balls at its position through the
// spawner; the collider and the balls it released are ignored by this gate for 1.75 s of game time
// (other gates treat them normally). The multiplier is `_initialMultiplier` plus the
// IncreasePachinkoMultiplier perk. The gate sound plays at most once per `_soundCooldown` seconds of
// game time, and only when an audio manager exists. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "config/generated/PerkType.h"
#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/physics/Collider.h"
#include "engine/render/ClipAnimation.h"
#include "engine/render/WorldText.h"
#include "engine/tasks/Task.h"

namespace game {

class PachinkoBallSpawner;
class PerksService;

class PachinkoBonusMultiplier final : public engine::Component {
  public:
    // Game-time seconds during which a multiplied ball is not multiplied again by this gate.
    static constexpr float ExclusionSeconds = 1.75f;

    // Editor fields.
    engine::Handle<engine::render::WorldText> _multiplierText;  // shows "x{0}"
    engine::Handle<engine::physics::Collider> _collider;        // the gate's trigger
    engine::Handle<engine::render::ClipAnimation> _animation;
    int _initialMultiplier = 2;
    float _soundCooldown = 0.1f;

    // Either service may be null: no perk bonus, or no ball released.
    void Init(std::shared_ptr<PerksService> perksService,
              engine::Handle<PachinkoBallSpawner> pachinkoBallSpawner);

    int CurrentMultiplier() const { return _currentMultiplier; }
    // "x{0}" with the multiplier.
    const std::string& MultiplierText() const { return _multiplierTextValue; }
    // Colliders this gate ignores for now (one entry per pending release).
    const std::vector<engine::Handle<engine::Component>>& NoMultiplicationColliders() const {
        return _noMultiplicationColliders;
    }
    const engine::Handle<PachinkoBallSpawner>& BallSpawner() const { return _pachinkoBallSpawner; }

  protected:
    void OnTriggerEnter(const engine::Collision& contact) override;
    void OnDestroy() override;

  private:
    void UpdateMultiplier();
    void Exclude(engine::Handle<engine::Component> collider);
    engine::tasks::Task<void> ReleaseRoutine(engine::Handle<engine::Component> collider,
                                             engine::tasks::CancellationToken token);

    std::shared_ptr<PerksService> _perksService;
    engine::Handle<PachinkoBallSpawner> _pachinkoBallSpawner;
    std::vector<engine::Handle<engine::Component>> _noMultiplicationColliders;
    double _lastSoundTime = 0;
    int _currentMultiplier = 0;
    std::string _multiplierTextValue;
    engine::events::Subscription _perkSubscription;
};

}  // namespace game
