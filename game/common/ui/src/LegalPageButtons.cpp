/*
 * Connects a button's click to opening the stored page address.
 */
#include "common_ui/LegalPageButtons.h"

#include "engine/browser/WebBrowser.h"

namespace game {

void LegalPageButton::Arm(engine::ui::Button* button) {
    // Dropping the old subscription first also leaves a null button unarmed.
    _clickSubscription.Dispose();
    if (!button) return;
    _clickSubscription = button->OnClick().Add([this] { OpenPage(); });
}

void LegalPageButton::OpenPage() const {
    engine::browser::WebBrowser::OpenUrl(_url);
}

}  // namespace game
