#pragma once
// BasePopup: the base of every popup. A popup is shown and hidden only through the PopupManager
// (SetActive on its own object); derived popups react in the show and hide hooks and close
// themselves with CloseThisPopup. Main thread only.
#include <memory>
#include <optional>

#include "core/context/CoreGameplayContext.h"
#include "core/ui/popups/PopupRequest.h"
#include "engine/core/Component.h"

namespace game {

class BasePopup : public engine::Component {
  public:
    game::PopupType PopupType() const { return _type; }
    // Set by the template builder.
    void SetPopupType(game::PopupType type) { _type = type; }

    const std::shared_ptr<const game::Metadata>& Metadata() const { return _metadata; }
    void SetMetadata(std::shared_ptr<const game::Metadata> metadata) { _metadata = std::move(metadata); }

    // Keeps a copy of the run's context; called by PopupManager::Init.
    virtual void Init(const CoreGameplayContext& context);
    // The context given to Init; null before.
    const CoreGameplayContext* Context() const { return _context ? &*_context : nullptr; }

    // Activates or deactivates the popup's own object (which runs the show or hide hook).
    void SetActive(bool isActive);
    // True while the popup's object is active in the hierarchy.
    bool IsShown() const;

  protected:
    // Asks the context's popup manager to hide this popup; nothing before Init or once the manager
    // is gone.
    void CloseThisPopup();

  private:
    game::PopupType _type = game::PopupType::Unknown;
    std::shared_ptr<const game::Metadata> _metadata;
    std::optional<CoreGameplayContext> _context;
};

}  // namespace game
