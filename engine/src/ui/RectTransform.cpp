/*
 * Works out sizes and positions of rectangles from anchors, pivot, size delta and the parent's
 * rectangle. Setters only mark what became stale: this rectangle, everything below it when its
 * size or pivot may change, and a flag on the rectangles above so that a layout finds its way
 * down. Sizes are computed on demand, asking up through the parents, and cached. Positions are
 * written to the transforms only during a layout, parent before child.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include "UiTree.h"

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

const Canvas* RootCanvasOn(const SceneObject& o) {
    auto* canvas = o.GetComponentPtr<Canvas>();
    return canvas && canvas->IsRootCanvas() ? canvas : nullptr;
}

}  // namespace

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    if (min == _anchorMin && max == _anchorMax) return;
    _anchorMin = min;
    _anchorMax = max;
    Changed(true);
}

void RectTransform::SetPivot(Vec2 v) {
    if (v == _pivot) return;
    _pivot = v;
    Changed(true);
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    if (v == _anchoredPosition) return;
    _anchoredPosition = v;
    // Children are placed against GetRect, which depends on size and pivot alone, so a move leaves
    // everything below as it is.
    Changed(false);
}

void RectTransform::SetSizeDelta(Vec2 v) {
    if (v == _sizeDelta) return;
    _sizeDelta = v;
    Changed(true);
}

Vec2 RectTransform::GetOffsetMin() const {
    // With position 100, size 40 and pivot 0.25 the lower offset is 100 - 10 = 90 and the upper
    // one 100 + 30 = 130.
    return {_anchoredPosition.x - _sizeDelta.x * _pivot.x, _anchoredPosition.y - _sizeDelta.y * _pivot.y};
}

Vec2 RectTransform::GetOffsetMax() const {
    return {_anchoredPosition.x + _sizeDelta.x * (1 - _pivot.x),
            _anchoredPosition.y + _sizeDelta.y * (1 - _pivot.y)};
}

void RectTransform::SetOffsetMin(Vec2 v) {
    // Moves one edge and keeps the other. From offsets 90 and 130 with pivot 0.25, a new minimum
    // of 80 gives d = -10, size 50 and position 92.5, so the maximum is still 92.5 + 37.5 = 130.
    // The difference has to be taken before the size changes.
    Vec2 d = v - GetOffsetMin();
    SetSizeDelta(_sizeDelta - d);
    SetAnchoredPosition(_anchoredPosition + Vec2{d.x * (1 - _pivot.x), d.y * (1 - _pivot.y)});
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 d = v - GetOffsetMax();
    SetSizeDelta(_sizeDelta + d);
    SetAnchoredPosition(_anchoredPosition + Vec2{d.x * _pivot.x, d.y * _pivot.y});
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    // The margins count inwards from the parent's edges: in a parent 200 wide, left 10 and right
    // 10 give a size delta of -20 and a width of 180.
    SetAnchors({0, 0}, {1, 1});
    SetOffsetMin({left, bottom});
    SetOffsetMax({-right, -top});
}

void RectTransform::Place(Vec2 anchor, Vec2 size, Vec2 anchoredPosition, Vec2 pivot) {
    SetAnchors(anchor, anchor);
    SetPivot(pivot);
    SetSizeDelta(size);
    SetAnchoredPosition(anchoredPosition);
}

void RectTransform::OnCreate() {
    // Whatever sits below was laid out without this rectangle.
    Changed(true);
    detail::NoteTreeChange();  // the walks note the rectangle beside its object's graphics
}

void RectTransform::OnParentChanged() {
    Changed(true);
}

void RectTransform::Changed(bool below) {
    if (below) {
        DirtySubtree();
    } else {
        _placed = false;
    }
    MarkAncestors();
}

void RectTransform::DirtySubtree() {
    _sizeKnown = false;
    _placed = false;
    _dirtyBelow = true;
    // Goes on even if this rectangle was marked already, so no cached size below survives.
    DirtyBelow(Owner());
}

void RectTransform::DirtyBelow(SceneObject& object) {
    for (const auto& child : object.Children()) {
        if (auto* rect = child->GetComponentPtr<RectTransform>()) {
            rect->DirtySubtree();
        } else {
            // An object without a rectangle has nothing to mark, but rectangles further down may
            // still hold stale values.
            DirtyBelow(*child);
        }
    }
}

void RectTransform::MarkAncestors() {
    for (SceneObject* o = Owner().Parent(); o; o = o->Parent()) {
        auto* rect = o->GetComponentPtr<RectTransform>();
        if (!rect) continue;
        // The rectangles above a marked one are marked already.
        if (rect->_dirtyBelow) return;
        rect->_dirtyBelow = true;
    }
}

Vec2 RectTransform::GetSize() const {
    // Sizes can derive from the screen through the root canvas, so a cached one holds only until
    // the frame size changes.
    if (_sizeKnown && _sizeFrame == render::Display::FrameSizeChanges()) return _size;
    return ComputeSize();
}

Vec2 RectTransform::ComputeSize() const {
    Vec2 size;
    const Canvas* canvas = RootCanvasOn(Owner());
    // Kept for PlaceIn, which must not move a root canvas.
    _isRootCanvas = canvas != nullptr;
    if (canvas) {
        float f = canvas->ScaleFactor();
        // A frame of 1920x1080 at scale 2 gives 960x540 canvas units; a scale of 0 gives an empty
        // size instead of a division by zero.
        size = f > 0 ? render::Display::FrameSize() / f : Vec2{};
    } else {
        const RectTransform* parent = ParentRect(*this);
        Vec2 parentSize = parent ? parent->GetSize() : Vec2{};
        // The anchors take a share of the parent and the delta is added: parent width 200, anchors
        // 0.25 to 0.75 and delta 10 give 110. Without a parent rectangle the size is the delta
        // itself.
        size = {parentSize.x * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x,
                parentSize.y * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y};
    }
    _size = size;
    _sizeKnown = true;
    _sizeFrame = render::Display::FrameSizeChanges();
    return size;
}

render::RectF RectTransform::GetRect() const {
    Vec2 size = GetSize();
    // The pivot is the local origin: width 100 with pivot 0.5 runs from -50 to 50.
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
    // A zero scale has no inverse to take the point into local units, and such a rectangle covers
    // nothing.
    if (scale.x == 0 || scale.y == 0) return false;
    return GetRect().Contains(GetTransform().InverseTransformPoint(screen));
}

void RectTransform::ForceLayout() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (auto* canvas = Owner().GetComponentPtr<Canvas>(); canvas && canvas->IsRootCanvas()) {
        // Marked first, or the canvas would find nothing to lay out and return early.
        DirtySubtree();
        canvas->Layout();
        return;
    }
    DirtySubtree();
    LayoutDirty(ParentRect(*this));
}

void RectTransform::LayoutDirty(const RectTransform* parent) {
    if (!_placed) PlaceIn(parent);
    // Skips a branch with nothing marked in it; this is why every change has to mark the
    // rectangles above it.
    if (!_dirtyBelow) return;
    _dirtyBelow = false;
    LayoutDirtyBelow(Owner(), this);
}

void RectTransform::LayoutDirtyBelow(SceneObject& object, const RectTransform* parent) {
    // Nothing runs during a layout that could change the tree.
    for (const auto& child : object.Children()) {
        if (auto* rect = child->GetComponentPtr<RectTransform>()) {
            if (!rect->_placed || rect->_dirtyBelow) rect->LayoutDirty(parent);
        } else {
            // An object without a rectangle places nothing below it; the rectangles further down
            // are laid out all the same.
            LayoutDirtyBelow(*child, nullptr);
        }
    }
}

void RectTransform::PlaceIn(const RectTransform* parent) {
    _placed = true;
    // Without a parent rectangle there is nothing to anchor to, so the transform keeps its
    // position.
    if (!parent) return;
    // Called for its effect: it brings the size up to date and with it _isRootCanvas, read next.
    GetSize();
    if (_isRootCanvas) return;  // a root canvas fits itself to the screen
    render::RectF pr = parent->GetRect();
    // Example in x: a parent from -100 to 100 with anchors 0.25 and 0.75 gives -50 and 50. Pivot
    // 0.5 puts the reference at 0, and an anchored position of 5 puts the transform at 5.
    Vec2 amin{pr.x + _anchorMin.x * pr.width, pr.y + _anchorMin.y * pr.height};
    Vec2 amax{pr.x + _anchorMax.x * pr.width, pr.y + _anchorMax.y * pr.height};
    Vec2 ref{amin.x + (amax.x - amin.x) * _pivot.x, amin.y + (amax.y - amin.y) * _pivot.y};
    Vec3 local = GetTransform().LocalPosition();
    GetTransform().SetLocalPosition({ref.x + _anchoredPosition.x, ref.y + _anchoredPosition.y, local.z});
}

}  // namespace engine::ui
