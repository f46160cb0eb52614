#pragma once
// RectTransform: the rectangle of an interface element, laid out inside its parent's rectangle.
// The anchors (fractions of the parent's rectangle) give a reference area; the size delta is added
// to it, and the pivot (a fraction of the element's own rectangle) is placed at the anchors'
// reference point plus the anchored position. Offsets are the same placement seen as the distances
// of the lower-left and upper-right corners from the anchors.
//
// Interface units: one unit is one pixel of the canvas's reference resolution. The canvas layout
// (run by the interface system before each press and in every render phase, or by ForceLayout)
// writes each element's local position into its scene object's Transform, so Transform world values
// of an element are screen pixels; its Transform scale and rotation stay the caller's (tweens punch
// them freely), and its local x and y are the layout's.
//
// Layout is computed only for what changed. A rectangle is dirty when it is new, was moved to
// another parent, or one of its values changed; its size, pivot or anchors changing (or the canvas's
// size, or its parent's size) makes everything below it dirty too, its anchored position only
// itself. Setting a value to what it already is dirties nothing. A layout visits the dirty
// rectangles alone, so a frame or a press with nothing changed lays nothing out. Sizes are cached
// and stay exact between layouts: GetSize and GetRect are right at any time, positions once the
// next layout has run. Main thread only.
#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Painter.h"

namespace engine::ui {

class Canvas;

class RectTransform : public Component {
  public:
    RectTransform() = default;

    Vec2 GetAnchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vec2 v) { SetAnchors(v, _anchorMax); }
    Vec2 GetAnchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vec2 v) { SetAnchors(_anchorMin, v); }
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 GetPivot() const { return _pivot; }
    void SetPivot(Vec2 v);
    Vec2 GetAnchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(Vec2 v);
    Vec2 GetSizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vec2 v);

    Vec2 GetOffsetMin() const;
    void SetOffsetMin(Vec2 v);
    Vec2 GetOffsetMax() const;
    void SetOffsetMax(Vec2 v);

    // Anchors to the whole parent with the given insets (the usual full-screen panel).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Anchors and pivot at one point of the parent (fractions), with this size and offset from it.
    void Place(Vec2 anchor, Vec2 size, Vec2 anchoredPosition = {}, Vec2 pivot = {0.5f, 0.5f});

    // The element's rectangle in its own local units, relative to its pivot.
    render::RectF GetRect() const;
    Vec2 GetSize() const;
    // Corners in screen pixels (lower-left, upper-left, upper-right, lower-right), after layout.
    std::array<Vec2, 4> GetWorldCorners() const;
    Vec2 GetScreenCenter() const;
    bool ContainsScreenPoint(Vec2 screen) const;

    // Lays out this element and everything below it now, changed or not (a root canvas: the whole
    // canvas).
    void ForceLayout();
    // True while this element awaits a layout of its own position.
    bool NeedsLayout() const { return !_placed; }

  protected:
    void OnCreate() override;
    void OnParentChanged() override;

  private:
    friend class Canvas;

    // Its values changed: `below` when its rectangle (size, pivot) changed, so that everything
    // below it moves with it.
    void Changed(bool below);
    // Everything from here down needs its size and position again.
    void DirtySubtree();
    // Tells the rectangles above that something below them needs a layout.
    void MarkAncestors();
    // Places what is dirty from here down; `parent` is the rectangle it is placed in, if any.
    void LayoutDirty(const RectTransform* parent);
    static void LayoutDirtyBelow(SceneObject& object, const RectTransform* parent);
    static void DirtyBelow(SceneObject& object);
    void PlaceIn(const RectTransform* parent);
    Vec2 ComputeSize() const;

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _anchoredPosition{};
    Vec2 _sizeDelta{100, 100};

    mutable Vec2 _size{};
    mutable bool _sizeKnown = false;
    mutable std::uint64_t _sizeFrame = 0;  // the display's FrameSizeChanges() it was computed at
    mutable bool _isRootCanvas = false;    // with the size: it is a root canvas's rectangle
    bool _placed = false;
    bool _dirtyBelow = false;  // a rectangle below needs a layout
};

}  // namespace engine::ui
