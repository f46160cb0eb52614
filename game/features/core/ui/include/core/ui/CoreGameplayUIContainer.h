#pragma once
// CoreGameplayUIContainer: the root component of a run's interface, instantiated under the main
// canvas's main parent. It carries the GoToMainMenu event through which the run ends and gives the
// popup manager and the HUD root to the run. Its Init hands the context to the popup manager first,
// then wires the HUD (launch button, coin display, wave progress, experience display) to the run's
// services and the settings button to the settings popup. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/events/Event.h"
#include "engine/ui/Button.h"

namespace game {

class CoreGameplayContext;
class CurrencyDisplay;
class ExperienceLevelDisplay;
class LaunchBallButton;
class PopupManager;
class ProgressBar;

class CoreGameplayUIContainer : public engine::Component {
  public:
    // Called last among the run's Init calls, once the context is complete: initialises the popup
    // manager, the launch button, the coin display, the wave progress and the experience display, in
    // that order (each one that the template has), then listens to the settings button.
    virtual void Init(const CoreGameplayContext& context);
    // The settings button's click: shows the settings popup.
    void OpenSettingsPopup();

    const engine::Handle<game::PopupManager>& PopupManager() const { return _popupManager; }
    // The HUD's root object (hidden by the bonus freeze); the container's own object by default.
    engine::Handle<engine::SceneObject> HudParentObject() const;

    // Raised only by InvokeGoToMainMenu, to end the run.
    engine::events::Event<> GoToMainMenu;
    void InvokeGoToMainMenu();

    // Set by the template builder.
    void SetPopupManager(engine::Handle<game::PopupManager> popupManager) {
        _popupManager = std::move(popupManager);
    }
    void SetHudParentObject(engine::Handle<engine::SceneObject> hud) { _hudParentObject = std::move(hud); }
    void SetSettingsButton(engine::Handle<engine::ui::Button> button) { _settingsButton = std::move(button); }
    void SetHud(engine::Handle<game::LaunchBallButton> launchBallButton,
                engine::Handle<game::CurrencyDisplay> currencyDisplay,
                engine::Handle<game::ProgressBar> progressBar,
                engine::Handle<game::ExperienceLevelDisplay> experienceLevelDisplay);

    const engine::Handle<engine::ui::Button>& SettingsButton() const { return _settingsButton; }
    const engine::Handle<game::LaunchBallButton>& LaunchBallButton() const { return _launchBallButton; }
    const engine::Handle<game::CurrencyDisplay>& CurrencyDisplay() const { return _currencyDisplay; }
    const engine::Handle<game::ProgressBar>& ProgressBar() const { return _progressBar; }
    const engine::Handle<game::ExperienceLevelDisplay>& ExperienceLevelDisplay() const {
        return _experienceLevelDisplay;
    }

  protected:
    void OnDestroy() override;

  private:
    engine::Handle<game::PopupManager> _popupManager;
    engine::Handle<engine::ui::Button> _settingsButton;
    engine::events::Subscription _settingsSubscription;
    engine::Handle<game::LaunchBallButton> _launchBallButton;
    engine::Handle<game::CurrencyDisplay> _currencyDisplay;
    engine::Handle<game::ProgressBar> _progressBar;
    engine::Handle<game::ExperienceLevelDisplay> _experienceLevelDisplay;
    engine::Handle<engine::SceneObject> _hudParentObject;
};

}  // namespace game
