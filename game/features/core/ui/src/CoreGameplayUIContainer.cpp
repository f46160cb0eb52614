#include "core/ui/CoreGameplayUIContainer.h"

#include "core/ui/CurrencyDisplay.h"
#include "core/ui/ExperienceLevelDisplay.h"
#include "core/ui/LaunchBallButton.h"
#include "core/ui/ProgressBar.h"

namespace game {

void CoreGameplayUIContainer::Init(const CoreGameplayContext& context) {
    if (_launchBallButton) _launchBallButton->Init(context);
    if (_currencyDisplay) _currencyDisplay->Init(context);
    if (_progressBar) _progressBar->Init(context);
    if (_experienceLevelDisplay) _experienceLevelDisplay->Init(context);
}

void CoreGameplayUIContainer::SetHud(engine::Handle<game::LaunchBallButton> launchBallButton,
                                     engine::Handle<game::CurrencyDisplay> currencyDisplay,
                                     engine::Handle<game::ProgressBar> progressBar,
                                     engine::Handle<game::ExperienceLevelDisplay> experienceLevelDisplay) {
    _launchBallButton = std::move(launchBallButton);
    _currencyDisplay = std::move(currencyDisplay);
    _progressBar = std::move(progressBar);
    _experienceLevelDisplay = std::move(experienceLevelDisplay);
}

engine::Handle<engine::SceneObject> CoreGameplayUIContainer::HudParentObject() const {
    return _hudParentObject ? _hudParentObject : OwnerHandle();
}

void CoreGameplayUIContainer::InvokeGoToMainMenu() {
    if (!GoToMainMenu.Empty()) GoToMainMenu.Invoke();
}

}  // namespace game
