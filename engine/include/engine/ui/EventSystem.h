#pragma once
// EventSystem: routes pointer presses to the interface. The component sits on the root of the
// "EventSystem" object template; while one is active, each press goes to its topmost target: of all
// press-target graphics whose rectangle holds the point, in every root canvas, the one drawn last.
// A graphic under a group that does not block input is not a target. From the target the press
// bubbles up to the nearest Button at or above it (stopping at the canvas), which clicks if it is
// interactable. Presses with no active event system are dropped. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace engine::ui {

class Button;
class Graphic;

struct PressResult {
    Handle<Graphic> target;  // the topmost target, or null
    Handle<Button> button;   // the button it bubbled to, or null
    bool clicked = false;
};

class EventSystem : public Component {
  public:
    EventSystem() = default;

    // The most recently shown active event system, or null.
    static EventSystem* Current();

    // Lays out what changed in the canvases and routes a press at a screen point.
    PressResult Press(Vec2 screen);

    // The topmost press target at a screen point of the scene's canvases (after layout).
    static Handle<Graphic> RaycastTopmost(Scene& scene, Vec2 screen);

  protected:
    void OnShow() override;
    void OnHide() override;
};

}  // namespace engine::ui
