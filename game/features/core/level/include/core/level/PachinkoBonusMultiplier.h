#pragma once
// PachinkoBonusMultiplier: a multiplier gate of a board layout, a trigger that balls pass through.
// For now it only keeps the spawner and its multiplier; releasing extra balls is added with the
// bonus behaviour. Main thread only.
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace game {

class PachinkoBallSpawner;

class PachinkoBonusMultiplier final : public engine::Component {
  public:
    // Editor fields.
    engine::Handle<engine::physics::Collider> _collider;  // the gate's trigger
    int _initialMultiplier = 2;
    float _soundCooldown = 0.1f;

    void Init(engine::Handle<PachinkoBallSpawner> pachinkoBallSpawner);

    int CurrentMultiplier() const { return _currentMultiplier; }
    const engine::Handle<PachinkoBallSpawner>& BallSpawner() const { return _pachinkoBallSpawner; }

  private:
    engine::Handle<PachinkoBallSpawner> _pachinkoBallSpawner;
    int _currentMultiplier = 0;
};

}  // namespace game
