/*
 * Ties the interface to the frame. Presses from the window, the input script and the injected list
 * are gathered as screen points and sent one by one to the current event system. For drawing,
 * PrepareOverlay lays the canvases out and DrawOverlay then paints the collected graphics in
 * order; it does no layout itself, so it has to come second.
 */
#include "engine/ui/UiSystem.h"

#include <exception>
#include <string>

#include "UiTree.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

// The running frame loop's scene comes first; Scene::Current is used only when no loop runs.
Scene* CurrentScene() {
    if (auto* loop = loop::FrameLoop::Current()) return &loop->GetScene();
    return Scene::Current();
}

}  // namespace

UiSystem::UiSystem(render::RenderSystem* display) : _display(display) {
    // The destructor calls back into the display to take the overlay off, so the display must
    // outlive this object.
    if (_display) _display->AddOverlay(this);
}

UiSystem::~UiSystem() {
    if (_display) _display->RemoveOverlay(this);
}

std::optional<Vec2> UiSystem::Resolve(const ScriptedPress& press) const {
    ENGINE_ASSERT_MAIN_THREAD();
    std::string where =
        "input script line " + std::to_string(press.line) + " (frame " + std::to_string(press.frame) + ")";
    if (press.windowPosition) {
        Vec2 w = *press.windowPosition;
        if (_display) {
            if (auto p = _display->WindowToScreen(w)) return p;
            log::DebugLog::Warning(where + ": the point falls outside the game frame");
            return std::nullopt;
        }
        // Window y counts down from the top and screen y up from the bottom: in a frame 600 high,
        // window y 100 is screen y 500.
        return Vec2{w.x, render::Display::FrameSize().y - w.y};
    }
    Scene* scene = CurrentScene();
    Handle<SceneObject> object = scene ? scene->Find(press.objectName) : Handle<SceneObject>();
    if (!object) {
        log::DebugLog::Warning(where + ": no active object named '" + press.objectName + "'");
        return std::nullopt;
    }
    if (auto* rect = object->GetComponentPtr<RectTransform>()) {
        // The centre comes from the transforms, so pending changes must be laid out first.
        Canvas::LayoutAll(*scene);
        return rect->GetScreenCenter();
    }
    if (auto* camera = render::Camera::Main())
        return camera->WorldToScreenPoint(object->GetTransform().Position().xy());
    log::DebugLog::Warning(where + ": '" + press.objectName +
                           "' is neither an interface element nor seen by a camera");
    return std::nullopt;
}

void UiSystem::OnPlatformEvents() {
    ENGINE_ASSERT_MAIN_THREAD();
    std::vector<Vec2> presses;
    if (_display) presses = _display->TakePointerPresses();
    // Every scripted press is resolved before the first press is delivered, so the names and
    // positions are those from before this frame's click handlers run.
    for (const auto& scripted : _script.TakeDue(Time::FrameCount())) {
        if (auto p = Resolve(scripted)) presses.push_back(*p);
    }
    presses.insert(presses.end(), _injected.begin(), _injected.end());
    // Emptied before the handlers run, so a press added by one of them waits for the next call.
    _injected.clear();
    for (Vec2 p : presses) {
        // Looked up again for each press, since a handler may hide the event system or show
        // another; with none left, the remaining presses are dropped.
        EventSystem* events = EventSystem::Current();
        if (!events) return;
        // An exception from one handler is logged and the next press still goes out.
        try {
            events->Press(p);
        } catch (const std::exception& e) {
            log::DebugLog::Exception(std::string("a click handler threw: ") + e.what());
        }
    }
}

void UiSystem::PrepareOverlay() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (Scene* scene = CurrentScene()) Canvas::LayoutAll(*scene);
}

void UiSystem::DrawOverlay(render::Painter& painter) {
    ENGINE_ASSERT_MAIN_THREAD();
    Scene* scene = CurrentScene();
    if (!scene || !painter.CanDraw()) return;
    for (const auto& entry : detail::CollectAll(*scene)) {
        Graphic* g = entry.graphic;
        Color tint{1, 1, 1, entry.groups.alpha};
        // Of several graphics on a button's object only its target takes the button's tint; the
        // others get the group alpha alone.
        if (Button* button = entry.button; button && button->GetTargetGraphic() == g) {
            Color b = button->CurrentTint();
            // The alphas multiply: a tint alpha of 0.5 in a group at 0.5 draws at 0.25.
            tint = {b.r, b.g, b.b, b.a * tint.a};
        }
        g->Draw({painter, detail::ToScreen(g->GetTransform()), tint});
    }
}

}  // namespace engine::ui
