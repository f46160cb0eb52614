#pragma once
// PopupManager: the one way popups are shown and hidden. Its creation hook registers every BasePopup
// on its object and below (inactive ones included, in hierarchy order; a later popup of a type
// replaces an earlier one) and hides them all. Init hands the run's context to each registered popup.
// A show request for a popup already shown runs no show hook; the popup is told of it instead.
// Main thread only.
#include <map>

#include "core/popups/BasePopup.h"
#include "core/popups/PopupRequest.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class PopupManager : public engine::Component {
  public:
    void Init(const CoreGameplayContext& context);

    // Shows or hides the popup of the request's type, first giving it the request's metadata. A type
    // without a popup is ignored; showing a shown popup (or hiding a hidden one) changes nothing else.
    void SetPopupRequest(const PopupRequest& request);

    // The registered popup of a type, or null.
    engine::Handle<BasePopup> GetPopup(PopupType type) const;
    // True while the popup of this type is shown.
    bool IsShown(PopupType type) const;
    // True while a registered popup that pauses the game (other than `except`) is shown.
    bool IsGamePausedByPopup(const BasePopup* except = nullptr) const;

  protected:
    void OnCreate() override;

  private:
    std::map<PopupType, engine::Handle<BasePopup>> m_popups;
};

}  // namespace game
