#pragma once
// PachinkoEquipment: one equipment bucket of the bucket row, a trigger at the bottom of the board
// that feeds one kind of the hero's equipment. Every ball entering the trigger is counted toward the
// current level and reported to the callback set by Init (the controller hides the ball and levels
// the equipment up when the count is reached); SetNewLevel shows a level ("Lv {0}", or "MAX" with a
// full bar when `ballsToUpgrade` is 0, leaving the counters as they are, so every later ball is
// reported as reaching the count again). A ball is counted once per flight, by the first bucket
// that hears of it. The fill renderer shows the progress with its fill amount; every visual field
// is optional. Main thread only.
#include <functional>
#include <string>

#include "config/generated/EquipmentType.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/render/ClipAnimation.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

namespace game {

class PachinkoEquipment final : public engine::Component {
  public:
    // (bucket index, ball id, whether the current level's count is reached)
    using BallEnteredCallback = std::function<void(int index, int ballId, bool neededBallsReached)>;

    // Editor fields.
    config::EquipmentType _type = config::EquipmentType::None;
    engine::Handle<engine::physics::Collider> _collider;  // the bucket's trigger
    engine::Handle<engine::render::WorldText> _levelText;
    engine::Handle<engine::render::SpriteRenderer> _fillImage;
    engine::Handle<engine::render::ClipAnimation> _animation;  // played on every ball
    engine::Handle<engine::render::SpriteRenderer> _iconRenderer;
    engine::Handle<engine::render::ParticleBurst> _levelUpParticles;

    config::EquipmentType EquipmentType() const { return _type; }
    int Index() const { return _index; }

    void Init(int index, BallEnteredCallback ballEntered);
    // Plays the level-up particles; a non-null sprite becomes the icon.
    void SetNewLevel(int level, int ballsToUpgrade, engine::render::SpritePtr sprite);
    // Fill = balls entered / balls needed (full when the level needs none).
    void UpdateProgressBar();
    void UpdateIconSprite(engine::render::SpritePtr sprite);

    int CurrentLevelBallsToUpgrade() const { return _currentLevelBallsToUpgrade; }
    int CurrentLevelBallsEntered() const { return _currentLevelBallsEntered; }
    // What the level text shows ("" before the first SetNewLevel).
    const std::string& LevelText() const { return _levelTextValue; }
    float FillAmount() const { return _fillAmount; }

  protected:
    void OnTriggerEnter(const engine::Collision& contact) override;

  private:
    void ShowLevelText(std::string text);
    void ShowFill(float amount);

    int _index = -1;
    BallEnteredCallback _ballEntered;
    int _currentLevelBallsToUpgrade = 0;
    int _currentLevelBallsEntered = 0;
    std::string _levelTextValue;
    float _fillAmount = 0;
};

}  // namespace game
