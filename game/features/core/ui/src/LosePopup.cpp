/*
 * Pauses the run with the defeat sound while the popup shows; its button resumes the run before
 * asking the UI container for the main menu, so the pause is lifted even if no container is found.
 */
#include "core/ui/LosePopup.h"

#include "core/audio/AudioManager.h"
#include "core/ui/CoreGameplayUIContainer.h"
#include "engine/core/MainThread.h"

namespace game {

void LosePopup::OnShow() {
    if (_restartButton)
        _restartSubscription = _restartButton->OnClick().Add([this] { OnRestartButtonClick(); });
    PauseGame();
    if (auto* audio = AudioManager::Instance()) audio->PlayDefeatSound();
}

void LosePopup::OnHide() {
    _restartSubscription.Dispose();
}

void LosePopup::OnRestartButtonClick() {
    ENGINE_ASSERT_MAIN_THREAD();
    ResumeGame();
    const auto* context = Context();
    if (auto* ui = context ? context->CoreGameplayUIContainer().Get() : nullptr) ui->InvokeGoToMainMenu();
}

}  // namespace game
