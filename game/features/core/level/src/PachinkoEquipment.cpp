#include "core/level/PachinkoEquipment.h"

#include <algorithm>

#include "core/audio/AudioManager.h"
#include "core/level/balls/PachinkoBall.h"
#include "engine/core/SceneObject.h"

namespace game {

void PachinkoEquipment::Init(int index, BallEnteredCallback ballEntered) {
    _index = index;
    _ballEntered = std::move(ballEntered);
}

void PachinkoEquipment::OnTriggerEnter(const engine::Collision& contact) {
    auto* other = contact.other.Get();
    auto* ball = other ? other->GetComponentPtr<PachinkoBall>() : nullptr;
    if (!ball) return;  // only balls fall into buckets; anything else is not counted
    ++_currentLevelBallsEntered;
    if (_ballEntered) {
        _ballEntered(_index, ball->BallId(), _currentLevelBallsEntered >= _currentLevelBallsToUpgrade);
    }
    UpdateProgressBar();  // the callback may have moved to a new level meanwhile
    if (auto* animation = _animation.Get()) animation->Play();
    if (auto* audio = AudioManager::Instance()) audio->PlayEquipmentBallEnterSound();
}

void PachinkoEquipment::SetNewLevel(int level, int ballsToUpgrade, engine::render::SpritePtr sprite) {
    if (auto* particles = _levelUpParticles.Get()) particles->Play();
    if (sprite) UpdateIconSprite(std::move(sprite));
    if (ballsToUpgrade == 0) {
        ShowLevelText("MAX");
        _fillAmount = 1;
        if (auto* fill = _fillImage.Get()) fill->SetFillAmount(_fillAmount);
        return;
    }
    ShowLevelText("Lv " + std::to_string(level));
    _currentLevelBallsToUpgrade = ballsToUpgrade;
    _currentLevelBallsEntered = 0;
    UpdateProgressBar();
}

void PachinkoEquipment::UpdateProgressBar() {
    // A level that needs no balls (the last one, or none shown yet) reads as full, not as 1/0.
    _fillAmount = _currentLevelBallsToUpgrade > 0
                      ? std::clamp(static_cast<float>(_currentLevelBallsEntered) /
                                       static_cast<float>(_currentLevelBallsToUpgrade),
                                   0.0f, 1.0f)
                      : 1.0f;
    if (auto* fill = _fillImage.Get()) fill->SetFillAmount(_fillAmount);
}

void PachinkoEquipment::UpdateIconSprite(engine::render::SpritePtr sprite) {
    if (auto* icon = _iconRenderer.Get()) icon->SetSprite(std::move(sprite));
}

void PachinkoEquipment::ShowLevelText(std::string text) {
    _levelTextValue = std::move(text);
    if (auto* label = _levelText.Get()) label->SetText(_levelTextValue);
}

}  // namespace game
