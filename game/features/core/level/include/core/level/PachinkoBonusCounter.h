#pragma once
// PachinkoBonusCounter: the bonus target of a board layout, a solid circle that balls bounce off.
// For now it only keeps what its Init is given (the spawner, the camera, the interface's HUD root)
// and its values from GameSettings; filling up, breaking and the bonus burst are added with the
// bonus behaviour. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace game {

class CoreGameplayCamera;
class GameSettings;
class PachinkoBallSpawner;

class PachinkoBonusCounter final : public engine::Component {
  public:
    // Editor fields.
    engine::Handle<engine::physics::Collider> _collider;
    float _cameraZoomAmount = 1;       // the camera's orthographic size while zoomed on the burst
    float _cameraMovementYAmount = 1;  // how far the camera moves up for it

    void Init(engine::Handle<PachinkoBallSpawner> pachinkoBallSpawner,
              engine::Handle<CoreGameplayCamera> coreGameplayCamera, const GameSettings& gameSettings,
              engine::Handle<engine::SceneObject> hudParentObject);

    int NeededCollisions() const { return _neededCollisions; }
    int RewardCoins() const { return _rewardCoins; }
    int CurrentRewardCoins() const { return _currentRewardCoins; }
    float CooldownWhenBroken() const { return _cooldownWhenBroken; }
    const engine::Handle<PachinkoBallSpawner>& BallSpawner() const { return _pachinkoBallSpawner; }

  private:
    engine::Handle<PachinkoBallSpawner> _pachinkoBallSpawner;
    engine::Handle<CoreGameplayCamera> _coreGameplayCamera;
    engine::Handle<engine::SceneObject> _hudParentObject;
    int _neededCollisions = 0;
    int _rewardCoins = 0;
    int _currentRewardCoins = 0;
    float _cooldownWhenBroken = 0;
    float _collisionShakeStrenght = 0;
    float _collisionShakeDuration = 0;
    float _breakShakeStrenght = 0;
    float _breakShakeDuration = 0;
};

}  // namespace game
