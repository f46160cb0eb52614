#pragma once
// RectTransform: the rectangle of an interface element, laid out inside its parent's rectangle.
// The anchors (fractions of the parent's rectangle) give a reference area; the size delta is added
// to it, and the pivot (a fraction of the element's own rectangle) is placed at the anchors'
// reference point plus the anchored position. Offsets are the same placement seen as the distances
// of the lower-left and upper-right corners from the anchors.
//
// Interface units: one unit is one pixel of the canvas's reference resolution. The canvas layout
// (run by the interface system before input and drawing, or by ForceLayout) writes each element's
// local position into its scene object's Transform, so Transform world values of an element are
// screen pixels; its Transform scale and rotation stay the caller's (tweens punch them freely).
// Main thread only.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Painter.h"

namespace engine::ui {

class RectTransform : public Component {
  public:
    RectTransform() = default;

    Vec2 GetAnchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vec2 v) { _anchorMin = v; }
    Vec2 GetAnchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vec2 v) { _anchorMax = v; }
    void SetAnchors(Vec2 min, Vec2 max) {
        _anchorMin = min;
        _anchorMax = max;
    }
    Vec2 GetPivot() const { return _pivot; }
    void SetPivot(Vec2 v) { _pivot = v; }
    Vec2 GetAnchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(Vec2 v) { _anchoredPosition = v; }
    Vec2 GetSizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vec2 v) { _sizeDelta = v; }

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

    // Lays out this element and everything below it now (a root canvas: the whole canvas).
    void ForceLayout();
    // Lays out the elements below this one, not this one.
    void LayoutBelow();

  private:
    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _anchoredPosition{};
    Vec2 _sizeDelta{100, 100};
};

}  // namespace engine::ui
