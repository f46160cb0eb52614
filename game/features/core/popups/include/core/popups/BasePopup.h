#pragma once
// BasePopup: the base of every popup. A popup is shown and hidden only through the PopupManager
// (SetActive on its own object); derived popups react in the show and hide hooks and close
// themselves with CloseThisPopup. A popup that pauses the game while shown says so (PausesGame) and
// pauses and resumes through PauseGame / ResumeGame, so that a resume never lets the game run behind
// another pausing popup that is still shown. Main thread only.
#include <memory>
#include <optional>

#include "core/context/CoreGameplayContext.h"
#include "core/popups/PopupRequest.h"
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
    // Whether the game stays paused while this popup is shown.
    virtual bool PausesGame() const { return false; }
    // A show request arrived while the popup was already shown (its show hook does not run again).
    virtual void OnShowRequestedWhileShown() {}

  protected:
    // Asks the context's popup manager to hide this popup; nothing before Init or once the manager
    // is gone.
    void CloseThisPopup();
    // Sets the global time scale to 0.
    static void PauseGame();
    // Sets the global time scale to 1, unless another popup of this run that pauses the game is
    // still shown.
    void ResumeGame();

  private:
    game::PopupType _type = game::PopupType::Unknown;
    std::shared_ptr<const game::Metadata> _metadata;
    std::optional<CoreGameplayContext> _context;
};

}  // namespace game
