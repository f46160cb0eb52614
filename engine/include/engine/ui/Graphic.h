#pragma once
// Graphic: the base of what an interface element shows (images, text). It draws over its
// element's rectangle and, while it is a press target, catches pointer presses inside that
// rectangle (whatever its opacity). Needs a RectTransform on the same object. A subclass that
// overrides OnShow, OnHide or OnParentChanged calls Graphic's, which tell the interface that its
// trees changed. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Painter.h"

namespace engine::ui {

class RectTransform;

// What a graphic is drawn with: the painter, the map from its local units to screen pixels, and
// the tint of its groups and button (already including the groups' alpha).
struct GraphicDrawContext {
    render::Painter& painter;
    render::Affine2D toScreen;
    Color tint;
};

class Graphic : public Component {
  public:
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    bool IsRaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }

    RectTransform* Rect() const;

    virtual void Draw(const GraphicDrawContext& context) = 0;

  protected:
    explicit Graphic(bool raycastTarget) : _raycastTarget(raycastTarget) {}
    void OnShow() override;
    void OnHide() override;
    void OnParentChanged() override;
    static Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

  private:
    Color _color = Color::White();
    bool _raycastTarget;
};

}  // namespace engine::ui
