/*
 * Plays the victory sound on showing, if an audio manager exists, and turns a press of the next
 * button into the interface's go-to-main-menu signal for as long as the popup is shown.
 */
#include "core/ui/WinPopup.h"

#include "core/audio/AudioManager.h"
#include "core/ui/CoreGameplayUIContainer.h"
#include "engine/core/MainThread.h"

namespace game {

void WinPopup::OnShow() {
    if (_nextLevelButton)
        _nextSubscription = _nextLevelButton->OnClick().Add([this] { OnNextButtonClick(); });
    if (auto* audio = AudioManager::Instance()) audio->PlayVictorySound();
}

void WinPopup::OnHide() {
    _nextSubscription.Dispose();
}

void WinPopup::OnNextButtonClick() {
    ENGINE_ASSERT_MAIN_THREAD();
    const auto* context = Context();
    // Without a context, or with the container already gone, the press does nothing.
    if (auto* ui = context ? context->CoreGameplayUIContainer().Get() : nullptr) ui->InvokeGoToMainMenu();
}

}  // namespace game
