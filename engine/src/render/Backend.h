#pragma once
// The display backends behind RenderSystem. Coordinates here are output pixels from the top-left.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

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

// Text rasterised through SDL_ttf, cached by request; entries unused for a while are dropped.
class TextCache {
  public:
    TextCache();
    ~TextCache();
    SpritePtr Rasterize(const TextRequest& request);
    void EndFrame();

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::render::detail
