/*
 * Computes a rectangle from anchors, pivot and offsets against its parent, and writes the
 * resulting position into the Transform. Sizes are worked out on demand by climbing the parents up
 * to a root canvas, which takes its size from the frame. Positions change only in layout: after
 * SetOffsetMin, Stretch or Place, the Transform follows at the next ForceLayout or canvas layout.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Display.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {
namespace {

const RectTransform* ParentRect(const RectTransform& r) {
    SceneObject* parent = r.Owner().Parent();
    return parent ? parent->GetComponentPtr<RectTransform>() : nullptr;
}

void LayoutChildren(SceneObject& object) {
    // A copy, so the loop is not disturbed if laying out a child changes the list.
    auto children = object.Children();
    for (const auto& child : children) {
        if (auto* rect = child->GetComponentPtr<RectTransform>()) {
            rect->ForceLayout();
        } else {
            // Objects without a rect are looked through, so that rects deeper down are still laid
            // out.
            LayoutChildren(*child);
        }
    }
}

const Canvas* RootCanvasOn(const SceneObject& o) {
    auto* canvas = o.GetComponentPtr<Canvas>();
    return canvas && canvas->IsRootCanvas() ? canvas : nullptr;
}

}  // namespace

Vec2 RectTransform::GetOffsetMin() const {
    // With position 10, size delta 100 and pivot 0.5, the offsets are -40 and 60.
    return {_anchoredPosition.x - _sizeDelta.x * _pivot.x, _anchoredPosition.y - _sizeDelta.y * _pivot.y};
}

Vec2 RectTransform::GetOffsetMax() const {
    return {_anchoredPosition.x + _sizeDelta.x * (1 - _pivot.x),
            _anchoredPosition.y + _sizeDelta.y * (1 - _pivot.y)};
}

void RectTransform::SetOffsetMin(Vec2 v) {
    // Moves one corner and keeps the other. Raising the minimum from -40 to -20 makes the size 80
    // and the position 20, so the maximum stays at 60.
    Vec2 d = v - GetOffsetMin();
    _sizeDelta = _sizeDelta - d;
    _anchoredPosition = _anchoredPosition + Vec2{d.x * (1 - _pivot.x), d.y * (1 - _pivot.y)};
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 d = v - GetOffsetMax();
    _sizeDelta = _sizeDelta + d;
    _anchoredPosition = _anchoredPosition + Vec2{d.x * _pivot.x, d.y * _pivot.y};
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    _anchorMin = {0, 0};
    _anchorMax = {1, 1};
    SetOffsetMin({left, bottom});
    // Right and top are given as insets, while the offset is measured outwards from the upper
    // anchor, hence the signs.
    SetOffsetMax({-right, -top});
}

void RectTransform::Place(Vec2 anchor, Vec2 size, Vec2 anchoredPosition, Vec2 pivot) {
    _anchorMin = _anchorMax = anchor;
    _pivot = pivot;
    _sizeDelta = size;
    _anchoredPosition = anchoredPosition;
}

Vec2 RectTransform::GetSize() const {
    // Read from the frame rather than from the stored fields, so the size is right even before the
    // canvas has been laid out.
    if (const Canvas* canvas = RootCanvasOn(Owner())) {
        float f = canvas->ScaleFactor();
        return f > 0 ? render::Display::FrameSize() / f : Vec2{};
    }
    const RectTransform* parent = ParentRect(*this);
    Vec2 parentSize = parent ? parent->GetSize() : Vec2{};
    // A parent 400 wide with anchors 0.25 and 0.75 and a size delta of -20 gives 180. With equal
    // anchors the size delta is the size itself.
    return {parentSize.x * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x,
            parentSize.y * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y};
}

render::RectF RectTransform::GetRect() const {
    Vec2 size = GetSize();
    // Local coordinates have their origin at the pivot: width 100 with pivot 0.5 starts at x =
    // -50.
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

std::array<Vec2, 4> RectTransform::GetWorldCorners() const {
    render::RectF r = GetRect();
    const Transform& t = GetTransform();
    return {t.TransformPoint({r.x, r.y}), t.TransformPoint({r.x, r.YMax()}),
            t.TransformPoint({r.XMax(), r.YMax()}), t.TransformPoint({r.XMax(), r.y})};
}

Vec2 RectTransform::GetScreenCenter() const {
    return GetTransform().TransformPoint(GetRect().Center());
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Vec2 scale = GetTransform().LossyScale();
    // A zero scale cannot be inverted to bring the point into local space, so a collapsed rect
    // contains nothing.
    if (scale.x == 0 || scale.y == 0) return false;
    return GetRect().Contains(GetTransform().InverseTransformPoint(screen));
}

void RectTransform::ForceLayout() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (auto* canvas = Owner().GetComponentPtr<Canvas>(); canvas && canvas->IsRootCanvas()) {
        // A root canvas is placed by the frame, not by a parent. Its Layout comes back through
        // LayoutBelow for the children.
        canvas->Layout();
        return;
    }
    if (const RectTransform* parent = ParentRect(*this)) {
        render::RectF pr = parent->GetRect();
        Vec2 amin{pr.x + _anchorMin.x * pr.width, pr.y + _anchorMin.y * pr.height};
        Vec2 amax{pr.x + _anchorMax.x * pr.width, pr.y + _anchorMax.y * pr.height};
        // The reference point lies between the anchors at the pivot's fraction: anchors at -200
        // and 200 with pivot 0.5 give 0. Without a rect on the direct parent, the local position
        // is left as it is.
        Vec2 ref{amin.x + (amax.x - amin.x) * _pivot.x, amin.y + (amax.y - amin.y) * _pivot.y};
        Vec3 local = GetTransform().LocalPosition();
        GetTransform().SetLocalPosition({ref.x + _anchoredPosition.x, ref.y + _anchoredPosition.y, local.z});
    }
    LayoutChildren(Owner());
}

void RectTransform::LayoutBelow() {
    LayoutChildren(Owner());
}

}  // namespace engine::ui
