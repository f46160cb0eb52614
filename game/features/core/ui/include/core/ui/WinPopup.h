#pragma once
// WinPopup: shown when the last wave is cleared. It plays the victory sound and leaves the time scale
// alone; its next button ends the run through the interface's GoToMainMenu (leaving the run sets
// the time scale back to 1 in any case). Main thread only.
#include "core/popups/BasePopup.h"
#include "engine/events/Event.h"
#include "engine/ui/Button.h"

namespace game {

class WinPopup final : public BasePopup {
  public:
    // Editor field.
    engine::Handle<engine::ui::Button> _nextLevelButton;

    void OnNextButtonClick();

  protected:
    void OnShow() override;
    void OnHide() override;

  private:
    engine::events::Subscription _nextSubscription;
};

}  // namespace game
