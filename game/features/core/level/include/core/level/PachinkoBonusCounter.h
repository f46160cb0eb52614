#pragma once
// PachinkoBonusCounter: the bonus target of a board layout, a solid circle that balls bounce off.
// Every contact that begins fills it by one hit; the hit that fills it breaks it (collider off) and
// starts the bonus sequence: the global time scale goes to 0, the HUD root hides and the camera
// zooms for 1.38 s of real time; then time runs again at scale 1 (unless a popup that pauses the
// game was shown meanwhile: that one keeps it paused until it closes), the HUD shows, and after 0.02 s of
// game time the camera shakes and `CurrentRewardCoins()` extra balls are asked of the spawner at the
// counter's position (refused ones are skipped). After `CooldownWhenBroken()` seconds of game time it comes
// back empty with its collider on. The burst is BonusCoinsReward plus the MoreBonusBalls perk. Sounds play
// only when an audio manager exists. The sequence stops with the component; one destroyed during the freeze
// puts the time scale back to 1. Main thread only.
#include <memory>
#include <string>

#include "config/generated/PerkType.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/events/Event.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"

namespace game {

class CoreGameplayCamera;
class GameSettings;
class PopupManager;
class PachinkoBallSpawner;
class PerksService;

class PachinkoBonusCounter final : public engine::Component {
  public:
    static const int BounceTrigger;
    static const int BreakTrigger;
    static const int AppearTrigger;

    // Seconds of the sequence: the real-time freeze, the game-time wait before the burst, and the
    // camera's hold while zoomed.
    static constexpr float FreezeSeconds = 1.38f;
    static constexpr float BurstDelaySeconds = 0.02f;
    static constexpr float ZoomResetDelaySeconds = 1.2f;

    // Editor fields.
    engine::Handle<engine::render::SpriteRenderer> _fillImage;  // its fill amount shows the hits
    engine::Handle<engine::render::WorldText> _rewardText;      // the burst size, "{0}"
    engine::Handle<engine::physics::Collider> _collider;
    engine::Handle<engine::render::Animator> _animator;
    float _cameraZoomAmount = 1;       // the camera's orthographic size while zoomed on the burst
    float _cameraMovementYAmount = 1;  // how far the camera moves up for it

    // Any service may be null: without perks the burst is BonusCoinsReward, without a spawner no
    // ball is released, without a camera or HUD root those steps are skipped. The popup manager
    // tells whether a pausing popup holds the game when the freeze ends.
    void Init(std::shared_ptr<PerksService> perksService,
              engine::Handle<PachinkoBallSpawner> pachinkoBallSpawner,
              engine::Handle<CoreGameplayCamera> coreGameplayCamera, const GameSettings& gameSettings,
              engine::Handle<engine::SceneObject> hudParentObject,
              engine::Handle<PopupManager> popupManager = {});

    int NeededCollisions() const { return _neededCollisions; }
    int RewardCoins() const { return _rewardCoins; }
    int CurrentRewardCoins() const { return _currentRewardCoins; }
    int CurrentCollisions() const { return _currentCollisions; }
    float CooldownWhenBroken() const { return _cooldownWhenBroken; }
    // The progress shown by the counter, hits / needed hits (full when none are needed).
    float FillAmount() const { return _fillAmount; }
    // The burst size as shown on the counter.
    const std::string& RewardText() const { return _rewardTextValue; }
    // Broken and playing the bonus sequence.
    bool IsBroken() const { return _sequence != nullptr; }
    const engine::Handle<PachinkoBallSpawner>& BallSpawner() const { return _pachinkoBallSpawner; }

  protected:
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnDestroy() override;

  private:
    void OnPerkUpdated(config::PerkType perkType);
    void UpdateRewardText();
    void UpdateFill();
    void SetTrigger(int id);
    void Break();
    engine::tasks::Task<void> BonusSequence(engine::tasks::CancellationToken token);
    void StopSequence();

    std::shared_ptr<PerksService> _perksService;
    engine::Handle<PachinkoBallSpawner> _pachinkoBallSpawner;
    engine::Handle<CoreGameplayCamera> _coreGameplayCamera;
    engine::Handle<engine::SceneObject> _hudParentObject;
    engine::Handle<PopupManager> _popupManager;
    int _neededCollisions = 0;
    int _rewardCoins = 0;
    int _currentRewardCoins = 0;
    int _currentCollisions = 0;
    float _cooldownWhenBroken = 0;
    float _collisionShakeStrenght = 0;
    float _collisionShakeDuration = 0;
    float _breakShakeStrenght = 0;
    float _breakShakeDuration = 0;
    float _fillAmount = 0;
    std::string _rewardTextValue;
    engine::events::Subscription _perkSubscription;
    std::shared_ptr<engine::tasks::CancellationTokenSource> _sequence;
    bool _frozen = false;  // this counter set the time scale to 0 and has not set it back
};

}  // namespace game
