#pragma once
// CoreGameplayUIContainer: the root component of a run's interface, instantiated under the main
// canvas's main parent. It carries the GoToMainMenu event through which the run ends and gives the
// popup manager and the HUD root to the run. The HUD and popups join this object later; until then
// PopupManager reads as null. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/events/Event.h"

namespace game {

class CoreGameplayContext;
class PopupManager;

class CoreGameplayUIContainer : public engine::Component {
  public:
    // Called last among the run's Init calls, once the context is complete.
    virtual void Init(const CoreGameplayContext& context);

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

  private:
    engine::Handle<game::PopupManager> _popupManager;
    engine::Handle<engine::SceneObject> _hudParentObject;
};

}  // namespace game
