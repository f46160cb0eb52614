#pragma once
// RenderSystem: the display. It opens a window (or an offscreen surface, or nothing at all for the
// null backend), turns the window's events into the application's notifications, and draws every
// frame: the world through the cameras, then the overlays (the interface) on top.
//
// The game frame is the largest rectangle of the configured aspect (9:19.5 portrait) centred in
// the window; the rest is letterbox. Screen coordinates are pixels of that frame with the origin at
// its lower-left corner and y up; window coordinates are the window's pixels from its top-left.
//
// Platform events (frame phase 1): quit requests the frame loop to stop; minimising and restoring
// the window report the application pause (true / false) to the frame loop, losing and gaining
// focus report the application focus (the loop broadcasts each change once); pointer presses (mouse button or
// touch) are queued in screen coordinates for the interface to take. Drawing runs in the render phase.
//
// One RenderSystem at a time; main thread only. Constructing one in Window or Offscreen mode
// throws std::runtime_error when the display cannot be opened.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/Painter.h"
#include "engine/render/Screenshot.h"

namespace engine::render {

enum class DisplayMode {
    Window,     // a resizable desktop window
    Offscreen,  // SDL's offscreen video driver with the software renderer: draws, shows nothing
    Null,       // draws nothing; keeps the frame size so that layout and input mapping still work
};

// A size in whole pixels (for a window: the desktop's screen coordinates).
struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The largest size of `aspect` (width / height) that fits both `limit` and `usable`, in whole
// pixels and at least 1 x 1; `usable` empty (a display that reports no area) leaves only the limit.
PixelSize FitWindowSize(PixelSize usable, PixelSize limit, float aspect);

struct RenderOptions {
    DisplayMode mode = DisplayMode::Window;
    // Offscreen and null displays measure exactly this. A window is at most this big: it opens at
    // the largest size of `aspect` that fits both this and the usable area of its display (without
    // panels, docks and its own borders), centred there, and the player may resize it.
    int width = 450;
    int height = 975;
    std::string title = "Peg Hero";
    float aspect = 9.0f / 19.5f;  // width / height of the game frame
    Color letterbox = Color::Rgba(0x05070cff);
    Color clearColor = Color::Rgba(0x101522ff);  // the frame's colour when no camera draws
};

// A platform event, as the display backends report it.
struct PlatformEvent {
    enum class Kind { Quit, PointerDown, Minimized, Restored, FocusGained, FocusLost };
    Kind kind;
    Vec2 windowPosition{};  // PointerDown only
};

// Something drawn over the world every frame (the interface). Prepare runs in every render phase,
// drawn or not (a null or offscreen display draws few frames or none) and before any drawing, so
// that what an overlay keeps up to date for its drawing (the interface's layout) is kept the same
// way whether or not anyone sees the frame. Draw follows, on the frames that are drawn.
class IOverlay {
  public:
    virtual ~IOverlay() = default;
    virtual void PrepareOverlay() {}
    virtual void DrawOverlay(Painter& painter) = 0;
};

namespace detail {
class Backend;
class TextCache;
}  // namespace detail

class RenderSystem final : public loop::IFrameSystem {
  public:
    explicit RenderSystem(RenderOptions options = {});
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static RenderSystem* Current();

    DisplayMode Mode() const { return _options.mode; }
    const RenderOptions& Options() const { return _options; }
    // The game frame inside the window, in window pixels (x, y: its top-left corner).
    RectF FrameInWindow() const;
    Vec2 FrameSize() const;
    // A window point in screen coordinates; empty when it falls on the letterbox.
    std::optional<Vec2> WindowToScreen(Vec2 window) const;

    // Pointer presses queued since the last call, in screen coordinates, oldest first.
    std::vector<Vec2> TakePointerPresses();

    // Overlays are not owned and draw in the order added.
    void AddOverlay(IOverlay* overlay);
    void RemoveOverlay(IOverlay* overlay);

    // At the render phase of frame `frame` (Time::FrameCount()), writes the frame as a PNG to
    // `path`, then calls `done` with whether it was written (and why not). An offscreen display
    // draws only the frames it captures: nobody sees the others.
    void ScheduleScreenshot(std::string path, long long frame,
                            std::function<void(bool written, const std::string& error)> done = {});
    // Draws the scene as it stands and reads the frame back; empty in Null mode.
    std::optional<FrameImage> Capture();
    // Frames drawn by the render phase so far.
    long long FramesDrawn() const { return _framesDrawn; }

    // Glyph images rasterised for world texts so far (0 for the null display): a text whose
    // characters were all drawn before at its size adds none.
    std::size_t RasterisedGlyphs() const;

    // What a platform event does (the event pump calls it; tests call it with made-up events).
    void HandlePlatformEvent(const PlatformEvent& event);

    void OnPlatformEvents() override;
    void OnRender() override;
    void OnShutdown() override;

  private:
    void PrepareOverlays();
    void DrawFrame();

    RenderOptions _options;
    std::unique_ptr<detail::Backend> _backend;
    std::unique_ptr<detail::TextCache> _text;
    std::vector<IOverlay*> _overlays;
    std::vector<Vec2> _presses;
    struct PendingShot {
        std::string path;
        long long frame;
        std::function<void(bool, const std::string&)> done;
    };
    std::vector<PendingShot> _shots;
    long long _framesDrawn = 0;
    Vec2 _seenFrameSize{};
    RenderSystem* _previous = nullptr;
};

}  // namespace engine::render
