#pragma once
// Button: raises its click event when a pointer press reaches it: the press's topmost target is
// one of its graphics or a graphic of an object below it, and the button is interactable (its own
// flag and every group above it). A press on a button that is not interactable does nothing, and
// does not fall through to what lies beneath. Listeners are added one by one and removed through
// the subscription that Add returns. The target graphic (by default the graphic on the button's own
// object) is tinted: darker for a moment after a click, greyed while not interactable.
// Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/events/Event.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Button : public Component {
  public:
    Button() = default;

    events::Event<>& OnClick() { return _onClick; }
    bool GetInteractable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    // Its own flag and the groups above it.
    bool IsInteractable() const;

    Graphic* GetTargetGraphic() const;
    void SetTargetGraphic(Handle<Graphic> graphic) { _target = std::move(graphic); }

    Color GetPressedTint() const { return _pressedTint; }
    void SetPressedTint(Color tint) { _pressedTint = tint; }
    Color GetDisabledTint() const { return _disabledTint; }
    void SetDisabledTint(Color tint) { _disabledTint = tint; }
    // The tint of the target graphic now.
    Color CurrentTint() const;

    // Raises the click event when the button is interactable; true when it did.
    bool Click();

  protected:
    void OnCreate() override;

  private:
    events::Event<> _onClick;
    bool _interactable = true;
    Handle<Graphic> _target;
    Color _pressedTint{0.78f, 0.78f, 0.78f, 1};
    Color _disabledTint{0.7f, 0.7f, 0.7f, 0.5f};
    double _pressedUntil = -1;
};

}  // namespace engine::ui
