#pragma once
// Image: a graphic that fills its rectangle with a colour, a procedural shape (rectangle, rounded
// rectangle, circle) or a sprite tinted by the colour. The fill amount (0..1) shows that fraction
// of it, from the left (horizontal) or the bottom (vertical), or from the other end when reversed:
// progress bars. A press target by default. Main thread only.
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic {
  public:
    Image() : Graphic(true) {}

    const render::SpritePtr& GetSprite() const { return _sprite; }
    void SetSprite(render::SpritePtr sprite) { _sprite = std::move(sprite); }
    // Rectangle, RoundedRectangle or Circle (inscribed in the rectangle); ignored with a sprite.
    render::ShapeKind GetShape() const { return _shape; }
    void SetShape(render::ShapeKind shape) { _shape = shape; }
    // In interface units.
    float GetCornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(float radius) { _cornerRadius = radius; }
    // Keeps a sprite's aspect, centred in the rectangle.
    bool GetPreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool preserve) { _preserveAspect = preserve; }

    float GetFillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    bool GetFillReversed() const { return _fillReversed; }
    void SetFillReversed(bool reversed) { _fillReversed = reversed; }

    void Draw(const GraphicDrawContext& context) override;

  private:
    render::SpritePtr _sprite;
    render::ShapeKind _shape = render::ShapeKind::Rectangle;
    float _cornerRadius = 24;
    bool _preserveAspect = false;
    float _fillAmount = 1;
    FillMethod _fillMethod = FillMethod::Horizontal;
    bool _fillReversed = false;
};

}  // namespace engine::ui
