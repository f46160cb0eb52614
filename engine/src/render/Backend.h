#pragma once
// The display backends behind RenderSystem. Coordinates here are output pixels from the top-left.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"

namespace engine::render::detail {

struct BackendVertex {
    float x, y;
    Color color;
    float u, v;
};

class Backend {
  public:
    virtual ~Backend() = default;
    // Output size in pixels.
    virtual Vec2 OutputSize() const = 0;
    // Window pixels per output pixel differ on high-density displays; this maps window to output.
    virtual Vec2 WindowToOutputScale() const { return {1, 1}; }
    virtual void PollEvents(const std::function<void(const PlatformEvent&)>& handler) = 0;
    virtual void BeginFrame(Color letterbox, RectF frame, Color clear) = 0;
    virtual void Draw(std::span<const BackendVertex> vertices, std::span<const int> indices,
                      const SpritePtr& texture, Blend blend) = 0;
    // Reads the output rectangle `area` back as RGBA.
    virtual std::optional<FrameImage> Read(RectF area, std::string* error) = 0;
    virtual void Present() = 0;
    virtual bool DrawsText() const { return true; }
};

// SDL2 window (or offscreen) with a renderer; throws std::runtime_error when it cannot open.
std::unique_ptr<Backend> CreateSdlBackend(const RenderOptions& options);

// One glyph placed on a line: `rect` in font pixels from the line's start and top (y down), and
// where its image lies in atlas page `page` of its face, in atlas pixels.
struct PlacedGlyph {
    RectF rect;
    int page = 0;
    RectF atlas;
};

// A font at one pixel height (and outline thickness) with its glyph atlas.
struct GlyphFace;

// Text rasterised through SDL_ttf: whole texts cached by request, and single glyphs cached per face
// in atlas pages. Entries and faces unused for a while are dropped.
class TextCache {
  public:
    TextCache();
    ~TextCache();
    SpritePtr Rasterize(const TextRequest& request);

    // The face whose line height is closest to `pixelHeight` (sizes above a few dozen pixels are
    // quantised, so a zooming camera opens few faces); null without a font. Valid until EndFrame.
    GlyphFace* Face(float pixelHeight, bool bold, int outline);
    // The face's line height, in font pixels.
    float LineHeight(const GlyphFace& face) const;
    // Appends the glyphs of one line (no line breaks) and returns its advance width in font pixels.
    float LayoutLine(GlyphFace& face, std::string_view utf8, std::vector<PlacedGlyph>& out);
    // The current image of an atlas page (a new image once glyphs were added to it).
    SpritePtr Page(GlyphFace& face, int page);
    // Glyph images rasterised so far.
    std::size_t RasterisedGlyphs() const;

    void EndFrame();

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::render::detail
