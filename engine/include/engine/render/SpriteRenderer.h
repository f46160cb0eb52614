#pragma once
// SpriteRenderer: draws one sprite image or one procedural shape (circle, rectangle, rounded
// rectangle, polygon) centred on its scene object, in world units, rotated and scaled with the
// object's world transform. Every camera draws the renderers of the scene that are active and
// enabled, lowest sorting order first (ties: hierarchy order).
// The drawn colour of a pixel is sprite pixel x GetColor(), plus GetFlashColor().rgb x
// GetFlashColor().a added on top (clamped), so a flash tints a sprite towards a colour whatever its
// own colour is. A fill draws only part of the shape or sprite (progress bars, radial timers).
// Main thread only.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace engine::render {

enum class ShapeKind { Rectangle, Circle, RoundedRectangle, Polygon, Sprite };

// How much of a renderer is drawn: None draws it whole; Horizontal draws the part left of a vertical
// cut at the fill amount of its width; Radial360 draws a clockwise sweep of the fill amount of a
// turn from the top, around the centre of its size.
enum class FillMethod { None, Horizontal, Radial360 };

// The fill amount that shows `value` out of `maximum`: clamped to [0, 1], and full when the maximum
// is 0 or less (nothing left to reach), never NaN.
float FillRatio(float value, float maximum);

class SpriteRenderer final : public Component {
  public:
    SpriteRenderer() = default;

    // Multiplies the sprite (or fills the shape); default white.
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    // Added on top of the coloured pixel (rgb scaled by its alpha); default (0, 0, 0, 0): no flash.
    Color GetFlashColor() const { return _flashColor; }
    void SetFlashColor(Color color) { _flashColor = color; }

    int GetSortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    // Size in local units of the object (before its world scale); default 1 x 1. A circle uses the
    // smaller of the two as its diameter; a polygon ignores it (its points are local units). A sprite
    // is drawn at its natural size (pixels / pixels per unit) until SetSize is called.
    Vec2 GetSize() const;
    void SetSize(Vec2 size) {
        _size = size;
        _hasSize = true;
    }

    ShapeKind GetShape() const { return _shape; }
    void SetShape(ShapeKind shape) { _shape = shape; }
    // Rounded rectangle corner radius, in local units (clamped to half the smaller side).
    float GetCornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(float radius) { _cornerRadius = radius; }
    // Polygon points in local units, counter-clockwise or clockwise; drawn as a triangle fan, so
    // the polygon must be convex (or star-shaped around its first point).
    const std::vector<Vec2>& GetPolygon() const { return _polygon; }
    void SetPolygon(std::vector<Vec2> points) {
        _polygon = std::move(points);
        _shape = ShapeKind::Polygon;
    }

    // A sprite image; setting one switches the renderer to ShapeKind::Sprite. Null draws nothing.
    const SpritePtr& GetSprite() const { return _sprite; }
    void SetSprite(SpritePtr sprite) {
        _sprite = std::move(sprite);
        _shape = ShapeKind::Sprite;
    }
    // Texture offset in texture widths/heights, wrapped: scrolling layers move it every frame.
    Vec2 GetTextureOffset() const { return _textureOffset; }
    void SetTextureOffset(Vec2 offset) { _textureOffset = offset; }

    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    // Fraction drawn, clamped to [0, 1]; NaN draws full (a ratio over a maximum of 0 reads as
    // complete, never as nothing). Only used when the fill method is not None; default 1.
    float GetFillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);

    // The colour actually drawn for a pixel of colour `pixel` (what the backends compute).
    Color Shade(Color pixel) const;

  private:
    Color _color = Color::White();
    Color _flashColor = Color::Clear();
    int _sortingOrder = 0;
    Vec2 _size{1, 1};
    bool _hasSize = false;
    ShapeKind _shape = ShapeKind::Rectangle;
    float _cornerRadius = 0.1f;
    std::vector<Vec2> _polygon;
    SpritePtr _sprite;
    Vec2 _textureOffset{};
    FillMethod _fillMethod = FillMethod::None;
    float _fillAmount = 1;
};

}  // namespace engine::render
