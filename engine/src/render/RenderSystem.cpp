/*
 * Draws the current scene through a backend and tells the rest of the engine how large the frame
 * is. OnPlatformEvents polls the window, queues pointer presses and notes a changed size; OnRender
 * prepares the overlays, draws cameras and then overlays, reads any screenshots due and presents.
 * In Null mode there is no backend, so sizes come from the options and nothing is drawn. The
 * newest system is the current one and puts its predecessor back when destroyed. Display's frame
 * size is cached in file-level state, which NoteFrameSizeChange invalidates.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "Backend.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

namespace engine::render {
namespace {

RenderSystem* g_current = nullptr;
std::optional<Vec2> g_frameOverride;
std::uint64_t g_frameSizeChanges = 0;
// The frame size as last read: cameras and the canvas ask for it many times a frame, and it
// changes only at a moment FrameSizeChanges() counts.
Vec2 g_knownFrameSize;
bool g_frameSizeKnown = false;

// The running loop's scene wins; Scene::Current() serves only when no loop is running.
Scene* CurrentScene() {
    if (auto* loop = loop::FrameLoop::Current()) return &loop->GetScene();
    return Scene::Current();
}

// The largest rectangle of `aspect` centred in `output`, in whole pixels.
RectF FitFrame(Vec2 output, float aspect) {
    // With no usable area or aspect the whole output is the frame, which also avoids dividing by a
    // zero height or aspect below.
    if (output.x <= 0 || output.y <= 0 || aspect <= 0) return {0, 0, output.x, output.y};
    float w = output.x, h = output.y;
    // A wider output keeps its full height and gets bars at the sides: 1000x500 at aspect 1 gives
    // a 500x500 frame at x 250. Otherwise the width is kept and the bars lie above and below.
    if (w / h > aspect) {
        w = std::round(h * aspect);
    } else {
        h = std::round(w / aspect);
    }
    return {std::floor((output.x - w) * 0.5f), std::floor((output.y - h) * 0.5f), w, h};
}

// What the cameras draw of the world, in drawing order once sorted.
struct WorldDrawable {
    int order;
    const Component* component;
    // Exactly one of these three pointers is set. DrawFrame tests sprite, then burst, and takes
    // text otherwise, so a new kind needs a branch there too.
    const SpriteRenderer* sprite;
    const ParticleBurst* burst;
    const WorldText* text;
};

// Maps the origin and both unit axes through the transform, so its position, rotation and scale
// all end up in the matrix.
Affine2D ObjectToWorld(const Transform& t) {
    Vec2 origin = t.TransformPoint({0, 0});
    return {origin, t.TransformVector({1, 0}), t.TransformVector({0, 1})};
}

void DrawRenderer(Painter& painter, const Affine2D& worldToScreen, const SpriteRenderer& r) {
    Affine2D m = worldToScreen.After(ObjectToWorld(r.GetTransform()));
    Vec2 size = r.GetSize();
    RectF local{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    const FillRegion fill{r.GetFillMethod(), r.GetFillAmount()};
    switch (r.GetShape()) {
        case ShapeKind::Sprite: {
            if (!r.GetSprite()) return;
            Vec2 off = r.GetTextureOffset();
            painter.Image(m, local, r.GetSprite(), {off.x, -off.y, 1, 1}, r.GetColor(), r.GetFlashColor(),
                          fill);
            return;
        }
        case ShapeKind::Circle: {
            // The shorter side sets the diameter, so a 4x2 renderer shows a centred circle 2
            // across instead of an ellipse.
            float d = std::min(size.x, size.y);
            painter.Shape(m, ShapeKind::Circle, {-d * 0.5f, -d * 0.5f, d, d}, r.Shade(Color::White()), 0, {},
                          fill);
            return;
        }
        default:
            painter.Shape(m, r.GetShape(), local, r.Shade(Color::White()), r.GetCornerRadius(),
                          r.GetPolygon(), fill);
            return;
    }
}

}  // namespace

// Finds the largest window of the given aspect inside both the limit and the usable area; a usable
// area without positive sides is ignored. With limit 1280x720, usable 1000x700 and aspect 16:9,
// the box is 1000x700, the height floor(562.5) = 562 and the width 999.
PixelSize FitWindowSize(PixelSize usable, PixelSize limit, float aspect) {
    if (aspect <= 0 || !std::isfinite(aspect)) aspect = 1;
    PixelSize box = limit;
    if (usable.width > 0 && usable.height > 0) {
        box.width = std::min(box.width, usable.width);
        box.height = std::min(box.height, usable.height);
    }
    box.width = std::max(box.width, 1);
    box.height = std::max(box.height, 1);
    // The height that the box's width allows, then the width of that height; both stay inside.
    // (The tolerance keeps 450 / (9 / 19.5) at 975 despite float rounding of the aspect.)
    const double fitting = std::floor(static_cast<double>(box.width) / aspect + 1e-3);
    // The minimum is taken in double before the cast, since a tiny aspect can give a quotient too
    // large for an int.
    int height = static_cast<int>(std::min<double>(box.height, fitting));
    height = std::max(height, 1);
    int width = static_cast<int>(std::lround(static_cast<double>(height) * aspect));
    // Rounding or the height floor of 1 can push the width past the box; the clamp brings it back.
    // The box is at least 1 wide, so the clamp's bounds stay in order.
    width = std::clamp(width, 1, box.width);
    return {width, height};
}

// An override wins, then the current system, then the default. The answer is kept until
// NoteFrameSizeChange runs, so whatever changes one of these sources must call it or readers keep
// getting the old size.
Vec2 Display::FrameSize() {
    if (g_frameSizeKnown) return g_knownFrameSize;
    g_knownFrameSize = g_frameOverride ? *g_frameOverride
                       : g_current     ? g_current->FrameSize()
                                       : kDefaultFrameSize;
    g_frameSizeKnown = true;
    return g_knownFrameSize;
}

void Display::SetFrameSizeOverride(std::optional<Vec2> size) {
    g_frameOverride = size;
    NoteFrameSizeChange();
}

std::uint64_t Display::FrameSizeChanges() {
    return g_frameSizeChanges;
}

void Display::NoteFrameSizeChange() {
    ++g_frameSizeChanges;
    g_frameSizeKnown = false;
}

RenderSystem::RenderSystem(RenderOptions options) : _options(std::move(options)) {
    // Checked before the system makes itself current, so a throwing constructor leaves g_current
    // as it was.
    if (_options.width <= 0 || _options.height <= 0)
        throw std::invalid_argument("window size must be positive");
    if (_options.mode != DisplayMode::Null) {
        _backend = detail::CreateSdlBackend(_options);
        _text = std::make_unique<detail::TextCache>();
    }
    _previous = g_current;
    g_current = this;
    // Recorded here so that the first OnPlatformEvents reports a change only if the size really
    // moved since construction.
    _seenFrameSize = FrameSize();
    Display::NoteFrameSizeChange();
}

RenderSystem::~RenderSystem() {
    _text.reset();
    _backend.reset();
    if (g_current == this) g_current = _previous;
    Display::NoteFrameSizeChange();
}

RenderSystem* RenderSystem::Current() {
    return g_current;
}

// The frame is fitted in output pixels and then divided by the scale, so at scale 2 a frame 1600
// pixels wide is 800 window units wide.
RectF RenderSystem::FrameInWindow() const {
    Vec2 output = _backend ? _backend->OutputSize()
                           : Vec2{static_cast<float>(_options.width), static_cast<float>(_options.height)};
    RectF f = FitFrame(output, _options.aspect);
    Vec2 scale = _backend ? _backend->WindowToOutputScale() : Vec2{1, 1};
    return {f.x / scale.x, f.y / scale.y, f.width / scale.x, f.height / scale.y};
}

Vec2 RenderSystem::FrameSize() const {
    Vec2 output = _backend ? _backend->OutputSize()
                           : Vec2{static_cast<float>(_options.width), static_cast<float>(_options.height)};
    RectF f = FitFrame(output, _options.aspect);
    return {f.width, f.height};
}

// Turns a window position into frame pixels with y counted up from the bottom; a point on the bars
// gives nullopt. At scale 2, with an 800x600 frame at y 100, window (50, 100) becomes output (100,
// 200) and then screen (100, 500). The right and bottom edges are exclusive.
std::optional<Vec2> RenderSystem::WindowToScreen(Vec2 window) const {
    Vec2 scale = _backend ? _backend->WindowToOutputScale() : Vec2{1, 1};
    Vec2 output = _backend ? _backend->OutputSize()
                           : Vec2{static_cast<float>(_options.width), static_cast<float>(_options.height)};
    RectF f = FitFrame(output, _options.aspect);
    Vec2 p{window.x * scale.x, window.y * scale.y};
    if (p.x < f.x || p.y < f.y || p.x >= f.XMax() || p.y >= f.YMax()) return std::nullopt;
    return Vec2{p.x - f.x, f.height - (p.y - f.y)};
}

// The swap empties the queue, so each press is handed out once.
std::vector<Vec2> RenderSystem::TakePointerPresses() {
    std::vector<Vec2> out;
    out.swap(_presses);
    return out;
}

// Null and repeated overlays are ignored, so each is drawn once per frame. List order is drawing
// order: the last one added ends up on top.
void RenderSystem::AddOverlay(IOverlay* overlay) {
    if (overlay && std::find(_overlays.begin(), _overlays.end(), overlay) == _overlays.end()) {
        _overlays.push_back(overlay);
    }
}

void RenderSystem::RemoveOverlay(IOverlay* overlay) {
    std::erase(_overlays, overlay);
}

std::size_t RenderSystem::RasterisedGlyphs() const {
    return _text ? _text->RasterisedGlyphs() : 0;
}

// The frame number must equal Time::FrameCount() in OnRender, so schedule a shot before that frame
// renders.
void RenderSystem::ScheduleScreenshot(std::string path, long long frame,
                                      std::function<void(bool, const std::string&)> done) {
    ENGINE_ASSERT_MAIN_THREAD();
    _shots.push_back({std::move(path), frame, std::move(done)});
}

void RenderSystem::HandlePlatformEvent(const PlatformEvent& event) {
    auto* loop = loop::FrameLoop::Current();
    switch (event.kind) {
        case PlatformEvent::Kind::Quit:
            if (loop) loop->RequestQuit();
            break;
        case PlatformEvent::Kind::PointerDown:
            if (auto p = WindowToScreen(event.windowPosition)) _presses.push_back(*p);
            break;
        case PlatformEvent::Kind::Minimized:
        case PlatformEvent::Kind::Restored:
            if (loop) loop->SetApplicationPaused(event.kind == PlatformEvent::Kind::Minimized);
            break;
        case PlatformEvent::Kind::FocusGained:
        case PlatformEvent::Kind::FocusLost:
            if (loop) loop->SetApplicationFocused(event.kind == PlatformEvent::Kind::FocusGained);
            break;
    }
}

void RenderSystem::OnPlatformEvents() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_backend) return;
    _backend->PollEvents([this](const PlatformEvent& e) { HandlePlatformEvent(e); });
    // The size is compared after polling instead of relying on a resize event, so any cause of a
    // new output size is noticed.
    if (Vec2 size = FrameSize(); size != _seenFrameSize) {
        _seenFrameSize = size;
        Display::NoteFrameSizeChange();
    }
}

// Needs a backend; both callers check for one first. It leaves presenting to the caller, so the
// pixels can still be read.
void RenderSystem::DrawFrame() {
    Vec2 output = _backend->OutputSize();
    RectF frame = FitFrame(output, _options.aspect);
    Scene* scene = CurrentScene();

    std::vector<Camera*> cameras;
    std::vector<WorldDrawable> drawables;
    if (scene) {
        for (const auto& root : scene->Roots()) {
            // One walk keeps sprites, particle bursts and texts in hierarchy order among themselves.
            for (auto& h : root->GetComponentsInChildren<Component>()) {
                Component* c = h.Get();
                if (!c || !c->IsActiveAndEnabled()) continue;
                if (auto* camera = dynamic_cast<Camera*>(c)) {
                    cameras.push_back(camera);
                } else if (auto* sprite = dynamic_cast<SpriteRenderer*>(c)) {
                    drawables.push_back({sprite->GetSortingOrder(), c, sprite, nullptr, nullptr});
                } else if (auto* burst = dynamic_cast<ParticleBurst*>(c)) {
                    if (burst->IsAlive())
                        drawables.push_back({burst->GetSortingOrder(), c, nullptr, burst, nullptr});
                } else if (auto* text = dynamic_cast<WorldText*>(c)) {
                    if (!text->GetText().empty())
                        drawables.push_back({text->GetSortingOrder(), c, nullptr, nullptr, text});
                }
            }
        }
    }
    // Stable sorts let equal depths and sorting orders keep hierarchy order. The camera with the
    // lowest depth draws first and also supplies the background colour.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->GetDepth() < b->GetDepth(); });
    std::stable_sort(drawables.begin(), drawables.end(),
                     [](const WorldDrawable& a, const WorldDrawable& b) { return a.order < b.order; });

    _backend->BeginFrame(_options.letterbox, frame,
                         cameras.empty() ? _options.clearColor : cameras.front()->GetBackgroundColor());
    Painter painter(_backend.get(), _text.get(), {frame.width, frame.height}, {frame.x, frame.y});
    for (Camera* camera : cameras) {
        float ppu = camera->PixelsPerUnit();
        Vec2 centre = camera->GetTransform().Position().xy();
        // The camera's position lands at the centre of the frame. With an 800x600 frame, 100
        // pixels per unit and the camera at (2, 1), the offset is (200, 200), and world point (3,
        // 1) lands at (500, 300).
        Affine2D worldToScreen{Vec2{frame.width, frame.height} * 0.5f - centre * ppu, {ppu, 0}, {0, ppu}};
        for (const WorldDrawable& d : drawables) {
            int layer = d.component->Owner().Layer();
            // The mask has bits for layers 0 to 31 only. The range test keeps the shift defined,
            // and a layer outside it is drawn by every camera.
            if (layer >= 0 && layer < 32 && !(camera->GetCullingMask() & (1u << layer))) continue;
            if (d.sprite) {
                DrawRenderer(painter, worldToScreen, *d.sprite);
            } else if (d.burst) {
                d.burst->Draw(painter, worldToScreen);
            } else {
                d.text->Draw(painter, worldToScreen);
            }
        }
    }
    // A copy, so an overlay that adds or removes overlays while drawing does not disturb this
    // loop.
    auto overlays = _overlays;
    for (IOverlay* overlay : overlays) overlay->DrawOverlay(painter);
}

void RenderSystem::PrepareOverlays() {
    // By index: an overlay removed meanwhile ends the walk early rather than invalidate it.
    for (std::size_t i = 0; i < _overlays.size(); ++i) _overlays[i]->PrepareOverlay();
}

// Draws a fresh frame on demand without presenting it or counting it in _framesDrawn. A failed
// read is logged and gives an empty result.
std::optional<FrameImage> RenderSystem::Capture() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_backend) return std::nullopt;
    PrepareOverlays();
    DrawFrame();
    std::string error;
    auto image = _backend->Read(FitFrame(_backend->OutputSize(), _options.aspect), &error);
    if (!image) log::DebugLog::Error(error);
    return image;
}

void RenderSystem::OnRender() {
    ENGINE_ASSERT_MAIN_THREAD();
    PrepareOverlays();
    // Due shots move to a local list before any callback runs, so a callback may schedule another
    // shot without touching the list being walked.
    std::vector<PendingShot> due;
    long long frameNo = Time::FrameCount();
    for (auto it = _shots.begin(); it != _shots.end();) {
        if (it->frame == frameNo) {
            due.push_back(std::move(*it));
            it = _shots.erase(it);
        } else {
            ++it;
        }
    }
    if (!_backend) {
        // Shots are answered even without a backend, so a caller waiting on the callback still
        // hears of the failure.
        for (auto& shot : due) {
            if (shot.done) shot.done(false, "the null display draws nothing to capture");
        }
        return;
    }
    // Offscreen mode draws only when a shot is due; on other frames the overlays are prepared but
    // no pixels are made.
    if (_options.mode == DisplayMode::Offscreen && due.empty()) return;
    DrawFrame();
    ++_framesDrawn;
    // Reading comes before Present, because SDL does not promise the back buffer's contents
    // afterwards.
    for (auto& shot : due) {
        std::string error;
        auto image = _backend->Read(FitFrame(_backend->OutputSize(), _options.aspect), &error);
        // A failed read skips the write, and the callback receives whichever step's error was set.
        bool ok = image && WritePng(shot.path, *image, &error);
        if (shot.done) shot.done(ok, error);
    }
    _backend->Present();
    _text->EndFrame();
}

void RenderSystem::OnShutdown() {
    _presses.clear();
}

}  // namespace engine::render
