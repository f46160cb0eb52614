// The interface drawn offscreen over the world: images, fill amounts, group opacity and text.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestLoop.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {
namespace {

// Renders small UI scenes to an offscreen frame and checks pixels of the captured image. The
// fixture builds the display, then the UI system on top of it, then a camera and a canvas. Each
// test adds elements, captures, and compares samples with colours worked out by hand. Layout is in
// canvas units, samples are in frame pixels: 1080 units span 216 pixels, so one unit is 0.2 pixel.
constexpr Color kBackground{0, 0, 0.25f, 1};

// Compares red, green and blue only; a difference in alpha goes unnoticed.
bool Near(Color a, Color b, float tolerance = 0.03f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
}

// A 216 x 468 offscreen frame: the reference canvas at a fifth of its size.
class UiRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        render::RenderOptions options;
        options.mode = render::DisplayMode::Offscreen;
        options.width = 216;
        options.height = 468;
        display = std::make_unique<render::RenderSystem>(options);
        ui = std::make_unique<UiSystem>(display.get());
        loop.GetScene().CreateObject("Camera")->AddComponent<render::Camera>()->SetBackgroundColor(
            kBackground);
        canvas = CreateCanvas(loop.GetScene(), "Canvas");
    }
    void TearDown() override {
        // Scene objects go first, while the systems they were drawn with still exist; ui precedes
        // display because it was built on display's raw pointer.
        loop.GetScene().Clear();
        ui.reset();
        display.reset();
    }
    // A failed capture is recorded as a test failure, and the test carries on with a
    // default-constructed image.
    render::FrameImage Capture() {
        auto image = display->Capture();
        EXPECT_TRUE(image.has_value());
        return image.value_or(render::FrameImage{});
    }

    testkit::TestLoop loop;
    std::unique_ptr<render::RenderSystem> display;
    std::unique_ptr<UiSystem> ui;
    Handle<Canvas> canvas;
};

TEST_F(UiRenderTest, Hello) {
    auto panel = CreateImage(loop.GetScene(), "Panel", &canvas->Owner(), {1, 0, 0, 1});
    panel->Rect()->Place({0.5f, 0.5f}, {540, 540});  // 108 pixels square at the centre
    auto image = Capture();
    EXPECT_TRUE(Near(image.At(108, 234), {1, 0, 0, 1}));
    EXPECT_TRUE(Near(image.At(10, 10), kBackground));
}

TEST_F(UiRenderTest, FillAmountAndGroupOpacity) {
    auto bar = CreateImage(loop.GetScene(), "Bar", &canvas->Owner(), {0, 1, 0, 1});
    bar->Rect()->Place({0, 0.5f}, {1080, 100}, {0, 0}, {0, 0.5f});  // full width
    // The bar spans x 0 to 216, so half filled it ends at 108: x = 50 is green and x = 160 shows
    // the background.
    bar->SetFillAmount(0.5f);
    auto fading = CreateImage(loop.GetScene(), "Fading", &canvas->Owner(), {1, 1, 1, 1});
    // Anchored at the top centre and moved 300 units down, its centre lands at pixel (108, 60).
    fading->Rect()->Place({0.5f, 1}, {500, 500}, {0, -300});
    auto group = fading->Owner().AddComponent<CanvasGroup>();
    group->SetAlpha(0.5f);
    auto image = Capture();
    EXPECT_TRUE(Near(image.At(50, 234), {0, 1, 0, 1}));
    EXPECT_TRUE(Near(image.At(160, 234), kBackground));
    // White at half opacity over the background.
    EXPECT_TRUE(Near(image.At(108, 60), {0.5f, 0.5f, 0.625f, 1}, 0.04f));
    group->SetAlpha(0);
    image = Capture();
    EXPECT_TRUE(Near(image.At(108, 60), kBackground));
}

TEST_F(UiRenderTest, TextIsDrawnInsideItsRectangle) {
    auto label = CreateText(loop.GetScene(), "Label", &canvas->Owner(), "HIGH SCORE 42", 100, Color::White());
    label->Rect()->Place({0.5f, 0.5f}, {1000, 200});
    label->SetBold(true);
    auto image = Capture();
    int lit = 0, outside = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The background has no red, so a high red value marks a text pixel.
            bool bright = image.At(x, y).r > 0.6f;
            // 1000 x 200 units make 200 x 40 pixels, centred on (108, 234).
            bool inRect = x >= 8 && x < 208 && y >= 214 && y < 254;
            lit += bright && inRect;
            outside += bright && !inRect;
        }
    }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(UiRenderTest, DisabledButtonsAreGreyed) {
    auto button = CreateButton(loop.GetScene(), "B", &canvas->Owner(), "", {1, 1, 1, 1}, Color::Black());
    button->Owner().GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {500, 500});
    button->SetInteractable(false);
    Color tint = button->GetDisabledTint();
    auto image = Capture();
    // The tint's alpha acts as the blend weight over the background, hence the opaque copy of its
    // colour.
    Color expected = Color::Lerp(kBackground, {tint.r, tint.g, tint.b, 1}, tint.a);
    EXPECT_TRUE(Near(image.At(108, 234), expected, 0.04f));

    // A button added to an image already drawn tints it from the next frame on.
    auto plain = CreateImage(loop.GetScene(), "Plain", &canvas->Owner(), {1, 1, 1, 1});
    // 700 units up is 140 pixels, giving y = 234 - 140 = 94, clear of the first button, which
    // starts at y = 184.
    plain->Rect()->Place({0.5f, 0.5f}, {500, 500}, {0, 700});
    EXPECT_TRUE(Near(Capture().At(108, 94), {1, 1, 1, 1}));
    plain->Owner().AddComponent<Button>()->SetInteractable(false);
    EXPECT_TRUE(Near(Capture().At(108, 94), expected, 0.04f));
}

}  // namespace
}  // namespace engine::ui
