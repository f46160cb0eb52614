/*
 * Connects the run's interface: Init passes the context to the popup manager and the HUD parts,
 * and then listens to the settings button. A press becomes a request to the popup manager, while
 * leaving the run goes out through the GoToMainMenu event. Parts that are not set are skipped.
 */
#include "core/ui/CoreGameplayUIContainer.h"

#include "core/popups/PopupManager.h"
#include "core/ui/CurrencyDisplay.h"
#include "core/ui/ExperienceLevelDisplay.h"
#include "core/ui/LaunchBallButton.h"
#include "core/ui/ProgressBar.h"
#include "engine/core/MainThread.h"

namespace game {

void CoreGameplayUIContainer::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_popupManager) _popupManager->Init(context);
    if (_launchBallButton) _launchBallButton->Init(context);
    if (_currencyDisplay) _currencyDisplay->Init(context);
    if (_progressBar) _progressBar->Init(context);
    if (_experienceLevelDisplay) _experienceLevelDisplay->Init(context);
    // Dropped before the button is checked, so a repeated Init never leaves an earlier listener
    // behind.
    _settingsSubscription.Dispose();
    if (_settingsButton)
        _settingsSubscription = _settingsButton->OnClick().Add([this] { OpenSettingsPopup(); });
}

void CoreGameplayUIContainer::OnDestroy() {
    // The listener captures `this`, so it must not outlive the component.
    _settingsSubscription.Dispose();
}

void CoreGameplayUIContainer::OpenSettingsPopup() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_popupManager) _popupManager->SetPopupRequest(PopupRequest(PopupType::Settings, true));
}

// Only stores the handles. Init reads them, so this has to run first for the parts to receive the
// context.
void CoreGameplayUIContainer::SetHud(engine::Handle<game::LaunchBallButton> launchBallButton,
                                     engine::Handle<game::CurrencyDisplay> currencyDisplay,
                                     engine::Handle<game::ProgressBar> progressBar,
                                     engine::Handle<game::ExperienceLevelDisplay> experienceLevelDisplay) {
    ENGINE_ASSERT_MAIN_THREAD();
    _launchBallButton = std::move(launchBallButton);
    _currencyDisplay = std::move(currencyDisplay);
    _progressBar = std::move(progressBar);
    _experienceLevelDisplay = std::move(experienceLevelDisplay);
}

engine::Handle<engine::SceneObject> CoreGameplayUIContainer::HudParentObject() const {
    // Falls back to the container's own object when no separate HUD parent is set.
    return _hudParentObject ? _hudParentObject : OwnerHandle();
}

void CoreGameplayUIContainer::InvokeGoToMainMenu() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!GoToMainMenu.Empty()) GoToMainMenu.Invoke();
}

}  // namespace game
