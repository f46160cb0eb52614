#pragma once
// Painter: what the renderers (sprite renderers, interface graphics) draw through. Positions are
// screen pixels of the game frame: origin at its lower-left corner, y up. A painter is handed out by
// the render system during a frame's drawing and is valid only then. A painter of the null backend
// accepts every call and draws nothing (CanDraw() is false), so callers may skip their work.
#include <memory>
#include <span>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace engine::render {

// A 2D affine map: p -> origin + ex * p.x + ey * p.y.
struct Affine2D {
    Vec2 origin{};
    Vec2 ex{1, 0};
    Vec2 ey{0, 1};
    constexpr Vec2 Apply(Vec2 p) const { return origin + ex * p.x + ey * p.y; }
    constexpr Vec2 ApplyVector(Vec2 v) const { return ex * v.x + ey * v.y; }
    // this after inner: p -> this(inner(p)).
    constexpr Affine2D After(const Affine2D& inner) const {
        return {Apply(inner.origin), ApplyVector(inner.ex), ApplyVector(inner.ey)};
    }
};

// An axis-aligned rectangle (x, y: lower-left corner).
struct RectF {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr bool operator==(const RectF&) const = default;
};

enum class Blend { Alpha, Additive };

struct PaintVertex {
    Vec2 position;
    Color color;
    Vec2 uv;  // texture coordinates, (0, 0) at the image's top-left corner
};

namespace detail {
class Backend;
class TextCache;
}  // namespace detail

enum class TextAlign { Left, Center, Right };

// What to rasterise as text: UTF-8, the font's size in pixels, the width at which lines wrap (0: no
// wrapping; line breaks in the text always break) and how lines align within the widest.
struct TextRequest {
    std::string_view text;
    int pixelSize = 16;
    bool bold = false;
    int wrapWidth = 0;
    TextAlign align = TextAlign::Left;
};

// The part of a shape or image that is drawn (see FillMethod); the amount is a fraction of the
// whole, and anything but a number below 1 draws it whole.
struct FillRegion {
    FillMethod method = FillMethod::None;
    float amount = 1;
    bool Whole() const { return method == FillMethod::None || !(amount < 1); }
    bool Empty() const { return !Whole() && amount <= 0; }
};

// Text laid out from cached glyph images: lines (split at line breaks) of `lineHeight` local units
// each, stacked downwards and centred as a block on the local origin's y; each line starts at the
// origin (Left), is centred on it (Center) or ends at it (Right). A visible `outline` colour draws a
// rim around every glyph, under the glyphs.
struct GlyphTextRequest {
    std::string_view text;
    float lineHeight = 0.3f;
    TextAlign align = TextAlign::Center;
    bool bold = false;
    Color color = Color::White();
    Color outline = Color::Clear();
};

class Painter {
  public:
    Painter(detail::Backend* backend, detail::TextCache* text, Vec2 frameSize, Vec2 frameOrigin);

    bool CanDraw() const { return _backend != nullptr; }
    Vec2 FrameSize() const { return _frameSize; }

    void Triangles(std::span<const PaintVertex> vertices, std::span<const int> indices,
                   const SpritePtr& texture = nullptr, Blend blend = Blend::Alpha);

    // A filled shape over the local rectangle `local` (circles are inscribed in it; polygons use
    // `polygon` and ignore it), mapped to the screen by `toScreen`.
    void Shape(const Affine2D& toScreen, ShapeKind shape, RectF local, Color color, float cornerRadius = 0,
               std::span<const Vec2> polygon = {}, FillRegion fill = {});
    // A sprite over the local rectangle, showing the part `uv` of the image (in image fractions, y
    // down; values outside 0..1 wrap), tinted by `color` with `flash` added on top. A radial fill
    // does not wrap `uv`.
    void Image(const Affine2D& toScreen, RectF local, const SpritePtr& sprite, RectF uv, Color color,
               Color flash = Color::Clear(), FillRegion fill = {});
    // Text mapped to the screen by `toScreen` (local units, y up). Glyphs are rasterised once per
    // size and kept in shared atlas images, so a text that changes every frame rasterises nothing
    // new once its characters have been seen.
    void GlyphText(const Affine2D& toScreen, const GlyphTextRequest& request);

    // Rasterises text to a white image with coverage in alpha (cached across frames). Null when
    // nothing can be drawn or no font is available.
    SpritePtr RasterizeText(const TextRequest& request);

  private:
    detail::Backend* _backend;
    detail::TextCache* _text;
    Vec2 _frameSize;
    Vec2 _frameOrigin;
};

}  // namespace engine::render
