#pragma once
// LosePopup: shown when the hero dies. It pauses the run and plays the defeat sound; its restart
// button resumes time and ends the run through the interface's GoToMainMenu. It is never hidden:
// it goes with the run. Main thread only.
#include "core/popups/BasePopup.h"
#include "engine/events/Event.h"
#include "engine/ui/Button.h"

namespace game {

class LosePopup final : public BasePopup {
  public:
    // Editor field.
    engine::Handle<engine::ui::Button> _restartButton;

    bool PausesGame() const override { return true; }
    void OnRestartButtonClick();

  protected:
    void OnShow() override;
    void OnHide() override;

  private:
    engine::events::Subscription _restartSubscription;
};

}  // namespace game
