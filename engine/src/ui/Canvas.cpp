#include "engine/ui/Canvas.h"

#include <algorithm>

#include "UiTree.h"
#include "engine/core/Scene.h"
#include "engine/render/Display.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

bool Canvas::IsRootCanvas() const {
    for (const SceneObject* o = Owner().Parent(); o; o = o->Parent()) {
        if (o->GetComponentPtr<Canvas>()) return false;
    }
    return true;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    for (const SceneObject* o = Owner().Parent(); o; o = o->Parent()) {
        if (auto* c = o->GetComponentPtr<Canvas>()) root = c;
    }
    return root;
}

float Canvas::ScaleFactor() const {
    if (!IsRootCanvas()) return const_cast<Canvas*>(this)->RootCanvas()->ScaleFactor();
    Vec2 frame = render::Display::FrameSize();
    if (_referenceResolution.x <= 0 || _referenceResolution.y <= 0) return 0;
    return std::min(frame.x / _referenceResolution.x, frame.y / _referenceResolution.y);
}

void Canvas::Layout() {
    if (!IsRootCanvas()) {
        if (auto* rect = Owner().GetComponentPtr<RectTransform>()) rect->ForceLayout();
        return;
    }
    auto* rect = Owner().GetComponentPtr<RectTransform>();
    if (!rect) rect = Owner().AddComponent<RectTransform>().Get();
    Vec2 frame = render::Display::FrameSize();
    float f = ScaleFactor();
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition({});
    rect->SetSizeDelta(f > 0 ? frame / f : Vec2{});
    Transform& t = GetTransform();
    t.SetLocalPosition({frame.x * 0.5f, frame.y * 0.5f, t.LocalPosition().z});
    t.SetLocalScale({f, f, 1});
    t.SetLocalRotation(0);
    rect->LayoutBelow();
}

void Canvas::LayoutAll(Scene& scene) {
    for (Canvas* canvas : detail::RootCanvases(scene)) canvas->Layout();
}

}  // namespace engine::ui
