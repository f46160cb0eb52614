#include "core/level/PachinkoEquipment.h"

#include "core/audio/AudioManager.h"
#include "core/level/balls/PachinkoBall.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"

namespace game {

void PachinkoEquipment::Init(int index, BallEnteredCallback ballEntered) {
    ENGINE_ASSERT_MAIN_THREAD();
    _index = index;
    _ballEntered = std::move(ballEntered);
}

void PachinkoEquipment::OnTriggerEnter(const engine::Collision& contact) {
    auto* other = contact.other.Get();
    auto* ball = other ? other->GetComponentPtr<PachinkoBall>() : nullptr;
    // Only balls fall into buckets, and each flight counts once: a ball that another bucket took in
    // this step's contacts (or that was relaunched since) is not in play here.
    if (!ball || !ball->IsInPlay()) return;
    ++_currentLevelBallsEntered;
    if (_ballEntered) {
        _ballEntered(_index, ball->BallId(), _currentLevelBallsEntered >= _currentLevelBallsToUpgrade);
    }
    UpdateProgressBar();  // the callback may have moved to a new level meanwhile
    if (auto* animation = _animation.Get()) animation->Play();
    if (auto* audio = AudioManager::Instance()) audio->PlayEquipmentBallEnterSound();
}

void PachinkoEquipment::SetNewLevel(int level, int ballsToUpgrade, engine::render::SpritePtr sprite) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (auto* particles = _levelUpParticles.Get()) particles->Play();
    if (sprite) UpdateIconSprite(std::move(sprite));
    if (ballsToUpgrade == 0) {
        ShowLevelText("MAX");
        ShowFill(1);
        return;
    }
    ShowLevelText("Lv " + std::to_string(level));
    _currentLevelBallsToUpgrade = ballsToUpgrade;
    _currentLevelBallsEntered = 0;
    UpdateProgressBar();
}

void PachinkoEquipment::UpdateProgressBar() {
    ENGINE_ASSERT_MAIN_THREAD();
    // A level that needs no balls (the last one, or a bucket that starts there) reads as full, not
    // as 0/0.
    ShowFill(engine::render::FillRatio(static_cast<float>(_currentLevelBallsEntered),
                                       static_cast<float>(_currentLevelBallsToUpgrade)));
}

void PachinkoEquipment::ShowFill(float amount) {
    _fillAmount = amount;
    if (auto* fill = _fillImage.Get()) fill->SetFillAmount(_fillAmount);
}

void PachinkoEquipment::UpdateIconSprite(engine::render::SpritePtr sprite) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (auto* icon = _iconRenderer.Get()) icon->SetSprite(std::move(sprite));
}

void PachinkoEquipment::ShowLevelText(std::string text) {
    _levelTextValue = std::move(text);
    if (auto* label = _levelText.Get()) label->SetText(_levelTextValue);
}

}  // namespace game
