// The SDL2 backend: a window (or SDL's offscreen driver) with an SDL renderer, drawing triangles
// through SDL_RenderGeometry. Textures are made from sprites on first use and kept while the sprite
// lives; a second, white copy of each sprite serves the additive flash.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "Backend.h"
#include "engine/log/DebugLog.h"

namespace engine::render::detail {
namespace {

// Adding a half rounds to the nearest byte instead of cutting off: 0.5 becomes 128.
Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Owns the window, the renderer and the textures. A frame runs from BeginFrame through any number
// of Draw calls to an optional Read and then Present.
class SdlBackend final : public Backend {
  public:
    // The destructor does not run when a constructor throws, so each failure below first undoes
    // what was already created.
    explicit SdlBackend(const RenderOptions& options) {
        const bool offscreen = options.mode == DisplayMode::Offscreen;
        // These hints must be set before the video subsystem starts, since that is when the driver
        // is chosen. Override priority makes them win over environment variables.
        if (offscreen) {
            // Offscreen draws with the software renderer and never needs a display server.
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
            SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
            // The window surface must stay in memory too: an accelerated framebuffer would load the
            // system's OpenGL stack for nothing.
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
        }
        // Touches arrive as touch events; the mouse events SDL would synthesise from them would
        // press twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        // The other direction is switched off as well, so a click does not also arrive as a touch.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            throw std::runtime_error(std::string("cannot start the video subsystem: ") + SDL_GetError());
        }
        // Without a display SDL falls back to a driver that shows nothing; a window nobody sees is
        // an error unless that driver was asked for.
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string chosen = driver ? driver : "";
        if (!offscreen && !SDL_getenv("SDL_VIDEODRIVER") && (chosen == "offscreen" || chosen == "dummy")) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error("no display to open a window on (use --headless to run without one)");
        }
        // A window opens hidden, is fitted to its display, and only then shown.
        PixelSize size{options.width, options.height};
        // Offscreen keeps the exact size asked for, so captures have predictable dimensions. A
        // real window starts with an estimate for the first display.
        if (!offscreen) size = FitWindowSize(UsableArea(0), size, options.aspect);
        Uint32 flags = offscreen ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.width, size.height, flags);
        if (!_window) {
            // The message is copied before the clean-up, which could replace SDL's last error.
            std::string error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error("cannot open a window: " + error);
        }
        // The second fit starts again from the requested size, not from the estimate, because the
        // window may be on a larger display.
        if (!offscreen) FitToDisplay({options.width, options.height}, options.aspect);
        // With -1 and no flags SDL picks a suitable driver itself; the software renderer is the
        // fallback if that fails.
        _renderer = SDL_CreateRenderer(_window, -1, offscreen ? SDL_RENDERER_SOFTWARE : 0);
        if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
        if (!_renderer) {
            std::string error = SDL_GetError();
            SDL_DestroyWindow(_window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error("cannot create a renderer: " + error);
        }
        // Shown only now, when size, position and renderer are settled, so the window does not
        // jump into place.
        if (!offscreen) SDL_ShowWindow(_window);
    }

    ~SdlBackend() override {
        // Textures belong to the renderer and the renderer to the window, so they are destroyed in
        // that order.
        for (auto& [key, entry] : _textures) Free(entry);
        SDL_DestroyRenderer(_renderer);
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Measured in pixels of the renderer, which can differ from the window's own units.
    Vec2 OutputSize() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(_renderer, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }

    Vec2 WindowToOutputScale() const override {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(_window, &ww, &wh);
        Vec2 out = OutputSize();
        // A window without a size would divide by zero, so the scale falls back to 1.
        if (ww <= 0 || wh <= 0) return {1, 1};
        return {out.x / static_cast<float>(ww), out.y / static_cast<float>(wh)};
    }

    // Empties the SDL queue and calls the handler at once for each event of interest. Positions
    // are passed in window units, for mouse and touch alike.
    void PollEvents(const std::function<void(const PlatformEvent&)>& handler) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    handler({PlatformEvent::Kind::Quit});
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    // Mouse events made from touches are skipped here too, as the finger event
                    // already counts as the press. Other buttons than the left are ignored.
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                    handler({PlatformEvent::Kind::PointerDown,
                             {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}});
                    break;
                case SDL_FINGERDOWN: {
                    // Finger positions are fractions of the window: 0.5 in a window 400 wide is
                    // 200.
                    int ww = 0, wh = 0;
                    SDL_GetWindowSize(_window, &ww, &wh);
                    handler({PlatformEvent::Kind::PointerDown, {e.tfinger.x * ww, e.tfinger.y * wh}});
                    break;
                }
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_MINIMIZED:
                            handler({PlatformEvent::Kind::Minimized});
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                        // A minimised window can come back maximised, so this also ends the pause.
                        // The render system ignores repeats.
                        case SDL_WINDOWEVENT_MAXIMIZED:
                            handler({PlatformEvent::Kind::Restored});
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                            handler({PlatformEvent::Kind::FocusGained});
                            break;
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            handler({PlatformEvent::Kind::FocusLost});
                            break;
                        default:
                            break;
                    }
                    break;
                default:
                    break;
            }
        }
    }

    void BeginFrame(Color letterbox, RectF frame, Color clear) override {
        // Goes before any drawing, so that a new sprite at a freed sprite's address does not meet
        // the old textures.
        PruneTextures();
        // The last frame's clip rectangle is still set at this point.
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_SetRenderDrawColor(_renderer, ToByte(letterbox.r), ToByte(letterbox.g), ToByte(letterbox.b), 255);
        SDL_RenderClear(_renderer);
        // The casts lose nothing, since the frame comes in whole pixels.
        SDL_Rect r{static_cast<int>(frame.x), static_cast<int>(frame.y), static_cast<int>(frame.width),
                   static_cast<int>(frame.height)};
        SDL_SetRenderDrawColor(_renderer, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255);
        SDL_RenderFillRect(_renderer, &r);
        // Nothing drawn for the frame may spill onto the letterbox.
        SDL_RenderSetClipRect(_renderer, &r);
    }

    void Draw(std::span<const BackendVertex> vertices, std::span<const int> indices, const SpritePtr& texture,
              Blend blend) override {
        if (vertices.empty()) return;
        // The buffer is kept between calls, so it settles at the largest batch and stops
        // allocating.
        _scratch.resize(vertices.size());
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const auto& v = vertices[i];
            _scratch[i] =
                SDL_Vertex{{v.x, v.y},
                           {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)},
                           {v.u, v.v}};
        }
        SDL_BlendMode mode = blend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        SDL_Texture* tex = nullptr;
        if (texture) {
            // Additive drawing uses the white copy, so the vertex colour alone decides what is
            // added and the image only supplies its alpha.
            tex = TextureFor(texture, blend == Blend::Additive);
            // A sprite without usable pixels is left out, instead of showing as a plain coloured
            // shape.
            if (!tex) return;
            SDL_SetTextureBlendMode(tex, mode);
        } else {
            // Without a texture SDL takes the blend mode from the renderer; with one it uses the
            // texture's own.
            SDL_SetRenderDrawBlendMode(_renderer, mode);
        }
        // Without indices, each three vertices in a row form a triangle.
        SDL_RenderGeometry(_renderer, tex, _scratch.data(), static_cast<int>(_scratch.size()),
                           indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
    }

    // Reads the current render target, so it must be called between drawing and Present. Rows are
    // packed without gaps: 100 x 50 pixels give 20000 bytes.
    std::optional<FrameImage> Read(RectF area, std::string* error) override {
        FrameImage image;
        SDL_Rect r{static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.width),
                   static_cast<int>(area.height)};
        image.width = r.w;
        image.height = r.h;
        image.rgba.resize(static_cast<std::size_t>(r.w) * r.h * 4);
        if (SDL_RenderReadPixels(_renderer, &r, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), r.w * 4) != 0) {
            if (error) *error = std::string("cannot read the frame back: ") + SDL_GetError();
            return std::nullopt;
        }
        return image;
    }

    void Present() override { SDL_RenderPresent(_renderer); }

  private:
    // The usable area of a display (without panels and docks); empty when it reports none.
    static PixelSize UsableArea(int display) {
        SDL_Rect r{};
        // The empty size tells FitWindowSize to go by the limit alone.
        if (SDL_GetDisplayUsableBounds(display, &r) != 0) return {};
        return {r.w, r.h};
    }

    // Refits the window to the usable area of the display it is on, less its own borders (known
    // only once the window exists), and centres it there.
    void FitToDisplay(PixelSize limit, float aspect) {
        int display = SDL_GetWindowDisplayIndex(_window);
        // If SDL cannot say where the window is, the first display is assumed.
        if (display < 0) display = 0;
        PixelSize usable = UsableArea(display);
        int top = 0, left = 0, bottom = 0, right = 0;
        // Some systems cannot report borders; the full usable area is used then.
        if (usable.width > 0 && SDL_GetWindowBordersSize(_window, &top, &left, &bottom, &right) == 0) {
            // The floor of 1 matters: FitWindowSize takes zero or less as an unknown display and
            // would ignore the area altogether.
            usable.width = std::max(1, usable.width - left - right);
            usable.height = std::max(1, usable.height - top - bottom);
        }
        PixelSize size = FitWindowSize(usable, limit, aspect);
        SDL_SetWindowSize(_window, size.width, size.height);
        SDL_SetWindowPosition(_window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        // The player may shrink it, but not below what still shows the interface legibly.
        PixelSize minimum = FitWindowSize(size, {180, 390}, aspect);
        // The minimum is fitted inside the window's present size as well, so it cannot exceed it.
        // For a large window with aspect 0.5 it comes to 180 x 360.
        SDL_SetWindowMinimumSize(_window, minimum.width, minimum.height);
    }

    struct TextureEntry {
        // A live sprite keeps its address, so the address keys the entry while `owner` lives; the
        // entry goes (in PruneTextures, before any drawing) as soon as the sprite is freed.
        std::weak_ptr<const Sprite> owner;
        // Both textures are made on demand; a sprite that never flashes has no white one.
        SDL_Texture* color = nullptr;
        SDL_Texture* white = nullptr;
    };

    // An entry has no destructor of its own, so this must run before one is erased, or its
    // textures leak.
    static void Free(TextureEntry& entry) {
        if (entry.color) SDL_DestroyTexture(entry.color);
        if (entry.white) SDL_DestroyTexture(entry.white);
        entry.color = entry.white = nullptr;
    }

    // Copies the pixels once. Later changes to a sprite's pixels do not reach the texture; a
    // changed image needs a new sprite.
    SDL_Texture* Upload(const Sprite& sprite, const std::vector<std::uint8_t>& rgba) {
        SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                           sprite.width, sprite.height);
        if (!t) {
            log::DebugLog::Error("cannot create a texture for '" + sprite.name + "': " + SDL_GetError());
            return nullptr;
        }
        SDL_UpdateTexture(t, nullptr, rgba.data(), sprite.width * 4);
        return t;
    }

    SDL_Texture* TextureFor(const SpritePtr& sprite, bool white) {
        // SDL would read past the end of a buffer that is shorter than the dimensions claim.
        if (sprite->width <= 0 || sprite->height <= 0 ||
            sprite->rgba.size() < static_cast<std::size_t>(sprite->width) * sprite->height * 4) {
            return nullptr;
        }
        auto it = _textures.find(sprite.get());
        // A sprite can be freed and another allocated at its address in the middle of a frame,
        // after pruning. The owner then no longer matches, and the entry is replaced.
        if (it != _textures.end() && it->second.owner.lock() != sprite) {
            Free(it->second);
            _textures.erase(it);
            it = _textures.end();
        }
        if (it == _textures.end()) it = _textures.emplace(sprite.get(), TextureEntry{sprite}).first;
        TextureEntry& e = it->second;
        if (!white) {
            // A failed upload leaves the pointer null, so the next draw tries again.
            if (!e.color) e.color = Upload(*sprite, sprite->rgba);
            return e.color;
        }
        if (!e.white) {
            std::vector<std::uint8_t> mask = sprite->rgba;
            // Only the colour goes white and alpha stays: (40, 90, 10, 128) becomes (255, 255,
            // 255, 128).
            for (std::size_t i = 0; i + 3 < mask.size(); i += 4) mask[i] = mask[i + 1] = mask[i + 2] = 255;
            e.white = Upload(*sprite, mask);
        }
        return e.white;
    }

    void PruneTextures() {
        for (auto it = _textures.begin(); it != _textures.end();) {
            if (it->second.owner.expired()) {
                Free(it->second);
                // erase returns the next entry, so the loop advances only in the other branch.
                it = _textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    // Holds no sprite alive; the weak owner in each entry tells when its address stops being
    // valid.
    std::unordered_map<const Sprite*, TextureEntry> _textures;
    std::vector<SDL_Vertex> _scratch;
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(const RenderOptions& options) {
    return std::make_unique<SdlBackend>(options);
}

}  // namespace engine::render::detail
