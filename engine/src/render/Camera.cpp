/*
 * Maps points between world and screen space for an orthographic view centred on the camera's
 * transform, and picks the current scene's main camera.
 */
#include "engine/render/Camera.h"

#include <limits>

#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Display.h"

namespace engine::render {

float Camera::PixelsPerUnit() const {
    float size = _orthographicSize > 1e-6f ? _orthographicSize : 1e-6f;
    // The orthographic size is half the visible height, so size 5 on a 1000-pixel-high frame gives
    // 1000 / 10 = 100 pixels per unit.
    return Display::FrameSize().y / (2 * size);
}

float Camera::Aspect() const {
    Vec2 frame = Display::FrameSize();
    return frame.y > 0 ? frame.x / frame.y : 1;
}

Vec2 Camera::WorldToScreenPoint(Vec2 world) const {
    Vec2 frame = Display::FrameSize();
    Vec2 centre = GetTransform().Position().xy();
    return (world - centre) * PixelsPerUnit() + frame * 0.5f;
}

Vec2 Camera::ScreenToWorldPoint(Vec2 screen) const {
    Vec2 frame = Display::FrameSize();
    Vec2 centre = GetTransform().Position().xy();
    return (screen - frame * 0.5f) / PixelsPerUnit() + centre;
}

Camera* Camera::Main() {
    ENGINE_ASSERT_MAIN_THREAD();
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    Camera* best = nullptr;
    for (const auto& root : scene->Roots()) {
        for (auto& h : root->GetComponentsInChildren<Camera>()) {
            Camera* c = h.Get();
            // The lowest depth wins; the strict comparison keeps the first camera found when
            // depths tie.
            if (c && c->IsActiveAndEnabled() && (!best || c->_depth < best->_depth)) best = c;
        }
    }
    return best;
}

}  // namespace engine::render
