// The display: offscreen drawing read back as pixels and PNG files, the null display, the mapping
// of window points, and the window's pause and focus notifications.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "OffscreenFixture.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/EmbeddedFiles.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestLoop.h"
#include "engine/testing/WindowEvents.h"

namespace engine::render {
namespace {

// The frame is 200 x 400 pixels and one world unit is 20 pixels, so the frame shows 10 x 20 units
// around the camera. The pixel positions in the other offscreen tests rest on this scale.
TEST_F(OffscreenTest, Hello) {
    AddShape("Box", ShapeKind::Rectangle, {0, 0}, {2, 2}, kRed);
    FrameImage image = CaptureOrFail();
    ASSERT_EQ(image.width, 200);
    ASSERT_EQ(image.height, 400);
    EXPECT_TRUE(PixelIs(image, 100, 200, kRed));       // the box covers 80..120 x 180..220
    EXPECT_TRUE(PixelIs(image, 10, 10, kBackground));  // the camera's background elsewhere
}

TEST_F(OffscreenTest, ShapesLandWhereTheCameraSeesThem) {
    // With the camera at x = 2, a world point lands at image column 100 + (x - 2) * 20 and row 200
    // - y * 20. Rows count downwards while world y goes up, hence the minus.
    camera->GetTransform().SetLocalPosition({2, 0});  // the view moves right: the world moves left
    AddShape("Circle", ShapeKind::Circle, {2, 5}, {4, 4}, kGreen);
    // A radius of 1 unit is half of the 2-unit height, so the two short ends become full half
    // circles.
    AddShape("Rounded", ShapeKind::RoundedRectangle, {2, -5}, {6, 2}, kRed)->SetCornerRadius(1);
    auto tri = AddShape("Triangle", ShapeKind::Polygon, {-2, 0}, {1, 1}, kGreen);
    // The points are offsets from the object's position and reach 2 units, or 40 pixels, along
    // each axis.
    tri->SetPolygon({{0, 0}, {2, 0}, {0, 2}});
    FrameImage image = CaptureOrFail();
    // Circle at world (2, 5) -> screen (100, 300) -> image row 100; radius 40 pixels.
    EXPECT_TRUE(PixelIs(image, 100, 100, kGreen));
    // 30 pixels from the centre is still within the radius of 40.
    EXPECT_TRUE(PixelIs(image, 100 + 30, 100, kGreen));
    // 36 pixels both across and up is about 51 from the centre, beyond the radius of 40, yet still
    // within the 80-pixel bounding box. A circle drawn as a plain rectangle would fail here.
    EXPECT_TRUE(PixelIs(image, 100 + 36, 100 - 36, kBackground));  // outside the circle, inside its box
    // Rounded rectangle at world (2, -5): image (100, 300), 120 x 40 pixels, 20-pixel corners.
    EXPECT_TRUE(PixelIs(image, 100, 300, kRed));
    EXPECT_TRUE(PixelIs(image, 45, 300, kRed));
    // The left end is rounded around (60, 300). This pixel is 19 away from that centre on both
    // axes, about 27 in all, so the 20-pixel corner leaves it out.
    EXPECT_TRUE(PixelIs(image, 41, 281, kBackground));  // the cut corner
    // Triangle from world (-2, 0): image (20, 200) to (60, 200) and (20, 160).
    EXPECT_TRUE(PixelIs(image, 25, 195, kGreen));
    // Inside the triangle, the distances from the corner (20, 200) to the right and up add up to
    // at most 40. Here they are 35 + 35 = 70, while the probe before it has 5 + 5 = 10.
    EXPECT_TRUE(PixelIs(image, 55, 165, kBackground));
}

// The front box is added first, so drawing in the order of creation would let the larger red box
// cover it. Only sorting by the given order, 5 over -1, leaves green in the middle.
TEST_F(OffscreenTest, HigherSortingOrderDrawsOnTopWhateverTheSceneOrder) {
    AddShape("Front", ShapeKind::Rectangle, {0, 0}, {2, 2}, kGreen, 5);
    AddShape("Back", ShapeKind::Rectangle, {0, 0}, {4, 4}, kRed, -1);
    FrameImage image = CaptureOrFail();
    EXPECT_TRUE(PixelIs(image, 100, 200, kGreen));
    // Column 130 is past the front box, which ends at 120, but within the back box, which reaches
    // 140.
    EXPECT_TRUE(PixelIs(image, 100 + 30, 200, kRed));
}

// Each box is kept out by a different means: its object is inactive, its component is disabled, or
// the camera's mask leaves out its layer. The boxes sit apart so that a failure tells which of the
// three was drawn.
TEST_F(OffscreenTest, InactiveDisabledAndCulledRenderersAreNotDrawn) {
    AddShape("Off", ShapeKind::Rectangle, {-3, 0}, {2, 2}, kRed)->Owner().SetActive(false);
    AddShape("Disabled", ShapeKind::Rectangle, {0, 0}, {2, 2}, kRed)->SetEnabled(false);
    auto culled = AddShape("Culled", ShapeKind::Rectangle, {3, 0}, {2, 2}, kRed);
    culled->Owner().SetLayer(5);
    // The mask has one bit per layer; clearing bit 5 hides layer 5 and leaves every other layer
    // visible.
    camera->SetCullingMask(~(1u << 5));
    FrameImage image = CaptureOrFail();
    // World x of -3, 0 and 3 gives columns 40, 100 and 160, the centres of the three boxes.
    for (int x : {40, 100, 160}) EXPECT_TRUE(PixelIs(image, x, 200, kBackground)) << x;
}

// Makes a sprite split into two upright halves, a on the left and b on the right, rather than a
// board of squares. The bytes go in row by row, four to a pixel in the order red, green, blue,
// alpha.
std::shared_ptr<Sprite> Checker(int w, int h, Color a, Color b) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "checker";
    sprite->width = w;
    sprite->height = h;
    sprite->pixelsPerUnit = 1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The division is of integers, so an odd width gives the extra column to b, and a
            // width of 1 is all b.
            Color c = x < w / 2 ? a : b;
            // The conversion cuts off the fraction: 0 and 1 become exactly 0 and 255, but 0.5
            // becomes 127. Components are expected to lie in 0..1.
            for (float v : {c.r, c.g, c.b, c.a}) sprite->rgba.push_back(static_cast<std::uint8_t>(v * 255));
        }
    }
    return sprite;
}

TEST_F(OffscreenTest, SpritesAreTintedFlashedAndScrolled) {
    // Left half white, right half black: tint shows on the white half, the additive flash on both.
    auto sprite = Checker(8, 8, Color::White(), Color::Black());
    // A tint multiplies the texture: white times green is green, and black times green stays
    // black.
    auto tinted = AddShape("Tinted", ShapeKind::Sprite, {-2.5f, 5}, {4, 4}, {0, 1, 0, 1});
    tinted->SetSprite(sprite);
    auto flashed = AddShape("Flashed", ShapeKind::Sprite, {2.5f, 5}, {4, 4}, Color::White());
    flashed->SetSprite(sprite);
    flashed->SetFlashColor({1, 0, 0, 1});
    // Scrolled by half a texture: the black half comes first.
    auto scrolled = AddShape("Scrolled", ShapeKind::Sprite, {0, -5}, {4, 4}, Color::White());
    scrolled->SetSprite(sprite);
    // The offset is a fraction of the texture, so 0.5 moves it by 4 of the 8 pixels. Sampling
    // wraps around, which brings the white half back on the right.
    scrolled->SetTextureOffset({0.5f, 0});
    FrameImage image = CaptureOrFail();
    // Tinted: centre (50, 100), 80 pixels wide.
    EXPECT_TRUE(PixelIs(image, 30, 100, kGreen));
    EXPECT_TRUE(PixelIs(image, 70, 100, Color::Black()));
    // Flashed: centre (150, 100); white + red stays white, black + red is red.
    EXPECT_TRUE(PixelIs(image, 130, 100, Color::White()));
    EXPECT_TRUE(PixelIs(image, 170, 100, kRed));
    // Scrolled: centre (100, 300).
    EXPECT_TRUE(PixelIs(image, 80, 300, Color::Black()));
    EXPECT_TRUE(PixelIs(image, 120, 300, Color::White()));
}

TEST_F(OffscreenTest, ScheduledScreenshotWritesAPngOfThatFrame) {
    auto box = AddShape("Box", ShapeKind::Rectangle, {0, 0}, {2, 2}, kRed);
    const std::string path = "render_test_frame3.png";
    // A file left by an earlier run could otherwise be read below as if this run had written it.
    std::filesystem::remove(path);
    int calls = 0;
    bool written = false;
    // The callback writes to locals of the test by reference, which works because the frames that
    // call it are run before the test returns.
    display->ScheduleScreenshot(path, 3, [&](bool ok, const std::string& error) {
        ++calls;
        written = ok;
        EXPECT_TRUE(error.empty()) << error;
    });
    loop.RunFrames(2);
    EXPECT_EQ(calls, 0);
    box->SetColor(kGreen);  // frame 3 shows the new colour
    // Runs the third frame, which is captured, and one more. The count of exactly 1 below
    // therefore also shows that the request is not served again on the fourth.
    loop.RunFrames(2);
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(written);
    EXPECT_EQ(display->FramesDrawn(), 1);  // offscreen, only the captured frame is drawn
    FrameImage png = ReadPng(path);
    EXPECT_EQ(png.width, 200);
    EXPECT_EQ(png.height, 400);
    EXPECT_TRUE(PixelIs(png, 100, 200, kGreen));
    EXPECT_TRUE(PixelIs(png, 5, 5, kBackground));
}

TEST_F(OffscreenTest, WithoutCameraTheFrameHasTheClearColour) {
    // The box stays active and in the centre of the scene, so the clear colour found there shows
    // that nothing is drawn without an active camera.
    camera->Owner().SetActive(false);
    AddShape("Box", ShapeKind::Rectangle, {0, 0}, {2, 2}, kRed);
    FrameImage image = CaptureOrFail();
    EXPECT_TRUE(PixelIs(image, 100, 200, display->Options().clearColor));
}

TEST(Png, RoundTripsAndLoadsEmbeddedSprites) {
    // Four pixels by rows: red and green, then blue and white. The last has alpha 128, so a round
    // trip that dropped or flattened the alpha channel would not compare equal.
    FrameImage image{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}};
    const std::string path = "render_test_roundtrip.png";
    std::string error;
    ASSERT_TRUE(WritePng(path, image, &error)) << error;
    FrameImage back = ReadPng(path);
    EXPECT_EQ(back.rgba, image.rgba);

    // Binary mode keeps the PNG bytes as they are on platforms that translate line ends in text
    // files.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The bytes and the table below are static, so they outlive the test body and any view of them
    // stays valid. They are filled only once per process, even if the test is repeated.
    static const std::string data = bytes.str();
    static const std::array<assets::EmbeddedFile, 1> files{{{"sprites/test_quad.png", data}}};
    assets::EmbeddedFiles::Install(files);
    // The short name finds the embedded entry "sprites/test_quad.png"; the second argument sets
    // the pixels per unit.
    SpritePtr sprite = LoadSprite("test_quad", 2);
    // The sprite is examined only after its file is uninstalled, so it has to hold its own decoded
    // pixels.
    assets::EmbeddedFiles::Uninstall(files);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width, 2);
    EXPECT_EQ(sprite->pixelsPerUnit, 2);
    EXPECT_EQ(sprite->rgba, image.rgba);
    SpriteRenderer r;
    r.SetSprite(sprite);
    EXPECT_EQ(r.GetSize(), (Vec2{1, 1}));  // natural size: 2 pixels at 2 pixels a unit

    // Loading and decoding report failure by throwing, while writing returns false and fills in
    // the error text. The image passed to the last call has no pixels.
    EXPECT_THROW(LoadSprite("no_such_sprite"), std::runtime_error);
    EXPECT_THROW(DecodePng("not a png", "junk"), std::runtime_error);
    EXPECT_THROW(ReadPng("no/such/file.png"), std::runtime_error);
    EXPECT_FALSE(WritePng("render_test_empty.png", FrameImage{}, &error));
}

TEST(Png, SpritesMadeByCodeComeFromTheAssetCatalogueOnce) {
    int painted = 0;
    // The loader counts its runs, so the test can tell a cached sprite from one that was painted
    // again.
    assets::AssetSystem::Instance().RegisterLoader("test/painted", [&painted] {
        ++painted;
        auto sprite = std::make_shared<Sprite>();
        sprite->width = sprite->height = 1;
        sprite->pixelsPerUnit = 40;
        sprite->rgba = {1, 2, 3, 4};
        return std::make_shared<SpriteAsset>(sprite);
    });
    SpritePtr first = LoadSprite("test/painted");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixelsPerUnit, 40);  // the painter's own density
    // Compares the pointers, not the pixels: the second load must hand out the very same sprite.
    EXPECT_EQ(LoadSprite("test/painted"), first);
    EXPECT_EQ(painted, 1);
}

TEST(NullDisplay, DrawsNothingButKeepsTheFrame) {
    testkit::TestLoop loop;
    RenderOptions options;
    options.mode = DisplayMode::Null;
    RenderSystem display(options);
    loop.Loop().AddSystem(&display);
    // With no size set in the options, the frame is 450 x 975 even though there is no window.
    EXPECT_EQ(Display::FrameSize(), (Vec2{450, 975}));
    EXPECT_FALSE(display.Capture().has_value());
    // Starts as false and is set only by a callback that reports failure with a message, so it
    // also shows that the callback ran at all.
    bool failed = false;
    display.ScheduleScreenshot("render_test_null.png", 1,
                               [&](bool ok, const std::string& error) { failed = !ok && !error.empty(); });
    loop.RunFrames(1);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(std::filesystem::exists("render_test_null.png"));
    // The display is declared after the loop and so is destroyed first; it is taken out here so
    // that the loop is not left with a pointer to a dead system.
    loop.Loop().RemoveSystem(&display);
}

TEST(NullDisplay, FrameIsLetterboxedAndWindowPointsMapToIt) {
    RenderOptions options;
    options.mode = DisplayMode::Null;
    options.width = 900;  // twice as wide as the 9:19.5 frame of a 975-pixel height
    options.height = 975;
    RenderSystem display(options);
    // The full height of 975 fits, giving a width of 975 * 9 / 19.5 = 450. The 450 pixels left
    // over are split into bars of 225 on each side.
    RectF frame = display.FrameInWindow();
    EXPECT_EQ(frame, (RectF{225, 0, 450, 975}));
    EXPECT_FALSE(display.WindowToScreen({100, 500}).has_value());  // on the letterbox
    auto p = display.WindowToScreen({225, 0});
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, (Vec2{0, 975}));  // the frame's top-left corner, in screen pixels (y up)
    // The first press maps to x = 450 - 225 = 225 and y = 975 - 875 = 100. The second lies on the
    // left bar and is dropped, so one press remains.
    display.HandlePlatformEvent({PlatformEvent::Kind::PointerDown, {450, 875}});
    display.HandlePlatformEvent({PlatformEvent::Kind::PointerDown, {10, 10}});
    auto presses = display.TakePointerPresses();
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], (Vec2{225, 100}));
    // Taking the presses empties the queue, so a press is handed out once.
    EXPECT_TRUE(display.TakePointerPresses().empty());
}

TEST(WindowSize, TheLargestPortraitWindowThatFitsTheDisplaysUsableArea) {
    const float aspect = 9.0f / 19.5f;
    const PixelSize standard{450, 975};
    struct Case {
        const char* display;
        PixelSize usable, limit, expected;
    };
    // The height is bound by the usable area and by the limit, and the width follows from the
    // aspect: 728 * 9 / 19.5 = 336, and 560 gives 258.46, cut to 258. Where the width binds, the
    // height follows from it: 300 * 19.5 / 9 = 650. An area of zero leaves only the limit.
    for (const Case& c : {
             Case{"1366 x 768 with a 40-pixel panel", {1366, 728}, standard, {336, 728}},
             Case{"1920 x 1080 with a panel", {1920, 1040}, standard, {450, 975}},
             Case{"3840 x 2160: never above the standard size", {3840, 2120}, standard, {450, 975}},
             Case{"3840 x 2160, a bigger window asked for", {3840, 2120}, {900, 1950}, {900, 1950}},
             Case{"1366 x 768, a bigger window asked for", {1366, 728}, {900, 1950}, {336, 728}},
             Case{"800 x 600", {800, 560}, standard, {258, 560}},
             Case{"a usable area narrower than the window", {300, 2000}, standard, {300, 650}},
             Case{"a display that reports no area", {0, 0}, standard, {450, 975}},
         }) {
        PixelSize got = FitWindowSize(c.usable, c.limit, aspect);
        EXPECT_EQ(got, c.expected) << c.display << ": got " << got.width << " x " << got.height;
        // The larger of the two widths is used because the display without an area reports a
        // usable width of 0.
        EXPECT_LE(got.width, std::max(c.usable.width, c.limit.width)) << c.display;
    }
}

TEST(WindowSize, AWindowOpensFittedToItsDisplay) {
    // SDL's offscreen driver has one display of 1024 x 768: a 9:19.5 window of its full height.
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "offscreen", 1), 0);
    // Drawn in software: the size is what is tested, not the system's graphics stack.
    ASSERT_EQ(setenv("SDL_RENDER_DRIVER", "software", 1), 0);
    ASSERT_EQ(setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1), 0);
    // The window is created here, so the driver settings above have to be in the environment by
    // now.
    RenderSystem display(RenderOptions{.mode = DisplayMode::Window});
    Vec2 frame = display.FrameSize();
    EXPECT_LE(frame.y, 768);
    // One pixel of slack for rounding: a height of 768 calls for a width of 354.46, which is no
    // whole number of pixels.
    EXPECT_GE(frame.y, 767);
    EXPECT_NEAR(frame.x / frame.y, 9.0f / 19.5f, 0.005f);
}

// Keeps the notifications as words in the order they arrive, so a single comparison checks which
// came, how often and in what order.
struct NotificationRecorder : Component {
    std::vector<std::string> seen;
    void OnApplicationPause(bool paused) override { seen.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { seen.push_back(focused ? "focus" : "blur"); }
};

TEST_F(OffscreenTest, AClosedWindowEndsTheApplicationWithItsFocusLossAndPause) {
    auto recorder = loop.GetScene().CreateObject("Recorder")->AddComponent<NotificationRecorder>();
    loop.RunFrames(1);
    ASSERT_TRUE(testkit::PostWindowCloseRequest());
    loop.Loop().Run();  // the next frame's platform events find the request
    EXPECT_TRUE(loop.Loop().QuitRequested());
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"blur", "pause"}));
}

TEST(NullDisplay, WindowEventsBecomeApplicationNotificationsOncePerChange) {
    testkit::TestLoop loop;
    RenderSystem display(RenderOptions{.mode = DisplayMode::Null});
    auto recorder = loop.GetScene().CreateObject("Recorder")->AddComponent<NotificationRecorder>();
    loop.RunFrames(1);  // notifications reach started components
    using K = PlatformEvent::Kind;
    // Of the seven events only four change anything: the second Minimized, Restored and
    // FocusGained each repeat a state already reached and must add nothing to the record.
    for (K k : {K::FocusLost, K::Minimized, K::Minimized, K::Restored, K::Restored, K::FocusGained,
                K::FocusGained}) {
        display.HandlePlatformEvent({k});
    }
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    EXPECT_FALSE(loop.Loop().QuitRequested());
    display.HandlePlatformEvent({K::Quit});
    EXPECT_TRUE(loop.Loop().QuitRequested());
}

TEST(CameraTest, ConvertsBetweenWorldAndScreen) {
    testkit::TestLoop loop;
    Display::SetFrameSizeOverride(Vec2{400, 800});
    auto camera = loop.GetScene().CreateObject("Camera")->AddComponent<Camera>();
    // The size is half the visible height: 8 units over 800 pixels makes 100 pixels a unit.
    camera->SetOrthographicSize(4);  // 100 pixels a unit
    camera->GetTransform().SetLocalPosition({1, 1});
    EXPECT_EQ(Camera::Main(), camera.Get());
    EXPECT_FLOAT_EQ(camera->PixelsPerUnit(), 100);
    EXPECT_FLOAT_EQ(camera->Aspect(), 0.5f);
    EXPECT_EQ(camera->WorldToScreenPoint({1, 1}), (Vec2{200, 400}));
    // One unit right and one down from the camera at (1, 1) is 100 pixels right and down from the
    // screen's centre (200, 400). Screen y points up, so down lowers it to 300.
    EXPECT_EQ(camera->WorldToScreenPoint({2, 0}), (Vec2{300, 300}));
    EXPECT_EQ(camera->ScreenToWorldPoint({300, 300}), (Vec2{2, 0}));
    // The override is shared by the whole process, so it is cleared for the tests that follow. The
    // checks above are EXPECT rather than ASSERT, so a failed one still reaches this line.
    Display::SetFrameSizeOverride(std::nullopt);
}

}  // namespace
}  // namespace engine::render
