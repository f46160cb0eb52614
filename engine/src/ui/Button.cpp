/*
 * Decides whether a button reacts, runs its click handlers and picks the tint its target graphic
 * is drawn with.
 */
#include "engine/ui/Button.h"

#include "UiTree.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"

namespace engine::ui {
namespace {
constexpr double kPressedSeconds = 0.12;
}

bool Button::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && EvaluateGroups(Owner()).interactable;
}

Graphic* Button::GetTargetGraphic() const {
    // The assigned target wins; without one a Graphic on the button's own object serves, and that
    // may be null.
    if (Graphic* g = _target.Get()) return g;
    return Owner().GetComponentPtr<Graphic>();
}

Color Button::CurrentTint() const {
    if (!IsInteractable()) return _disabledTint;
    if (Time::RealtimeSinceStartup() < _pressedUntil) return _pressedTint;
    return Color::White();
}

void Button::OnCreate() {
    detail::NoteTreeChange();  // the walks note the button beside its object's graphics
}

bool Button::Click() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!IsInteractable()) return false;
    // Set before the handlers run, so the pressed tint shows even if one throws: a click at 10.0
    // keeps it until 10.12.
    _pressedUntil = Time::RealtimeSinceStartup() + kPressedSeconds;
    _onClick.Invoke();
    return true;
}

}  // namespace engine::ui
