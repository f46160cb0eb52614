/*
 * Turns a screen point into a button click. A press lays the canvases out, finds the topmost
 * graphic under the point and climbs from it to the nearest active button. The event system shown
 * last is the current one, and hiding it gives the place back to the one shown before.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "UiTree.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {
std::vector<EventSystem*>& Shown() {
    static std::vector<EventSystem*> shown;
    return shown;
}
}  // namespace

EventSystem* EventSystem::Current() {
    return Shown().empty() ? nullptr : Shown().back();
}

void EventSystem::OnShow() {
    Shown().push_back(this);
}

void EventSystem::OnHide() {
    std::erase(Shown(), this);
}

Handle<Graphic> EventSystem::RaycastTopmost(Scene& scene, Vec2 screen) {
    ENGINE_ASSERT_MAIN_THREAD();
    const auto& entries = detail::CollectAll(scene);
    // Entries are in drawing order, so going backwards meets the graphic drawn on top first.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->IsRaycastTarget() || !it->groups.blocksInput) continue;
        if (it->rect && it->rect->ContainsScreenPoint(screen)) return g->Self<Graphic>();
    }
    return {};
}

PressResult EventSystem::Press(Vec2 screen) {
    ENGINE_ASSERT_MAIN_THREAD();
    PressResult result;
    Scene& scene = GetScene();
    // The hit test reads transforms and sizes, which are up to date only after a layout.
    Canvas::LayoutAll(scene);
    result.target = RaycastTopmost(scene, screen);
    Graphic* target = result.target.Get();
    if (!target) return result;
    for (SceneObject* o = &target->Owner(); o; o = o->Parent()) {
        auto* button = o->GetComponentPtr<Button>();
        // A button that is active but not interactable still ends the climb: it is reported with
        // clicked false, and no button further up gets the press.
        if (button && button->IsActiveAndEnabled()) {
            result.button = button->Self<Button>();
            result.clicked = button->Click();
            break;
        }
        // Checked after the button, so a button on the root canvas's own object can still be
        // clicked.
        if (auto* canvas = o->GetComponentPtr<Canvas>(); canvas && canvas->IsRootCanvas()) break;
    }
    return result;
}

}  // namespace engine::ui
