// Safe-area insets over the engine's screen and canvas.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Display.h"
#include "engine/testing/TestLoop.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiFactory.h"
#include "safe_area/api/SafeAreaContainer.h"
#include "safe_area/api/Utils.h"

namespace qmodules::safe_area {
namespace {

using engine::Vec2;
using engine::render::Display;
using engine::render::RectF;
using engine::ui::Screen;

// Fixture with one canvas on a 1080 x 2340 portrait frame, laid out before the first test line, so
// pixels and canvas units match one to one until a test changes the frame size.
class SafeAreaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Display::SetFrameSizeOverride(Vec2{1080, 2340});
        canvas = engine::ui::CreateCanvas(loop.GetScene(), "Canvas");
        canvas->Layout();
    }
    void TearDown() override {
        // The scene goes first, while the overrides still hold, so no component outlives the
        // screen it was measured against. The overrides are static state and would leak into the
        // next test if they were not cleared here.
        loop.GetScene().Clear();
        Display::SetFrameSizeOverride(std::nullopt);
        Screen::SetSafeAreaOverride(std::nullopt);
        Screen::SetOrientationOverride(std::nullopt);
    }

    // A container under the canvas, configured by `setup` before it is created.
    engine::Handle<SafeAreaContainer> AddContainer(void (*setup)(SafeAreaContainer&) = nullptr) {
        // Filled through the by-reference capture while Instantiate runs the builder. Since
        // `setup` is a plain function pointer, only lambdas without captures can be passed.
        engine::Handle<SafeAreaContainer> out;
        loop.GetScene().Instantiate(
            [&](engine::Scene& scene, engine::SceneObject* parent) {
                auto rect = engine::ui::CreateElement(scene, "SafeArea", parent);
                out = rect->Owner().AddComponent<SafeAreaContainer>();
                // Runs inside the builder, so the margins are in place before Instantiate returns
                // and before any frame computes insets.
                if (setup) setup(*out);
                return rect->OwnerHandle();
            },
            &canvas->Owner());
        return out;
    }
    // Runs frames with the canvas laid out first, as the interface system does.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // A layout precedes each single frame, so a new frame size reaches the canvas scale
            // before components look at it. A test that wants the scale to move alone calls
            // loop.RunFrames directly.
            canvas->Layout();
            loop.RunFrames(1);
        }
    }
    // Mind the order: left, right, bottom, top. The tolerance absorbs the float division by the
    // canvas scale.
    static void ExpectOffsets(const SafeAreaOffsets& o, float l, float r, float b, float t) {
        EXPECT_NEAR(o.left, l, 1e-3) << o.ToString();
        EXPECT_NEAR(o.right, r, 1e-3) << o.ToString();
        EXPECT_NEAR(o.bottom, b, 1e-3) << o.ToString();
        EXPECT_NEAR(o.top, t, 1e-3) << o.ToString();
    }

    engine::testkit::TestLoop loop;
    engine::Handle<engine::ui::Canvas> canvas;
};

TEST_F(SafeAreaTest, Hello) {
    // A phone with a 90-pixel notch at the top and a 60-pixel gesture bar at the bottom.
    Screen::SetSafeAreaOverride(RectF{0, 60, 1080, 2340 - 60 - 90});
    auto area = AddContainer([](SafeAreaContainer& c) { c.m_addTopMargin = 10; });
    Frames(1);
    // The safe area spans y 60 to 2250, leaving 2340 - 2250 = 90 at the top, and the extra margin
    // of 10 makes it 100.
    ExpectOffsets(area->Offset(), 0, 0, 60, 100);
    auto rect = area->Owner().GetComponent<engine::ui::RectTransform>();
    EXPECT_EQ(rect->GetSize(), (Vec2{1080, 2340 - 160}));
    EXPECT_EQ(rect->GetOffsetMin(), (Vec2{0, 60}));
    // The top inset shows up negated in the maximum offset, because the upper edge moves down from
    // its anchor: 100 units of inset give -100.
    EXPECT_EQ(rect->GetOffsetMax(), (Vec2{0, -100}));
}

TEST(SafeAreaOffsetsTest, ValueBehaviour) {
    SafeAreaOffsets o{1, 2.5f, 3, 4};
    EXPECT_EQ(o.ToString(), "(left: 1 right: 2.5 bottom: 3 top: 4");
    SafeAreaOffsets scaled = o * Vec2{2, 10};
    EXPECT_EQ(scaled.left, 2);
    EXPECT_EQ(scaled.right, 5);
    EXPECT_EQ(scaled.bottom, 30);
    EXPECT_EQ(scaled.top, 40);
    EXPECT_TRUE(o.IsValid());
    // One NaN component is enough to make the whole value invalid, which is how a failed unit
    // conversion is recognised.
    o.bottom = NAN;
    EXPECT_FALSE(o.IsValid());
}

TEST_F(SafeAreaTest, PixelOffsetsClampRightAndTopButNotLeftAndBottom) {
    struct Case {
        const char* what;
        RectF safe;
        float l, r, b, t;
    };
    // Left and bottom are the rectangle's minimum as given, while right and top are the screen
    // size minus the far edge, floored at zero. With cut-outs, right is 1080 - (40 + 1000) = 40
    // and top is 2340 - 2260 = 80. A width of 1200 would give -120 and becomes 0. A minimum of -5
    // stays -5 on the left and opens 1080 - 1075 = 5 on the right.
    for (const Case& c : {Case{"full screen", {0, 0, 1080, 2340}, 0, 0, 0, 0},
                          Case{"cut-outs on every side", {40, 60, 1000, 2200}, 40, 40, 60, 80},
                          Case{"wider and taller than the screen", {0, 0, 1200, 2500}, 0, 0, 0, 0},
                          Case{"negative minimum corner", {-5, -7, 1080, 2340}, -5, 5, -7, 7}}) {
        Screen::SetSafeAreaOverride(c.safe);
        ExpectOffsets(Utils::GetSafeAreaOffsets(), c.l, c.r, c.b, c.t);
    }
}

TEST_F(SafeAreaTest, InsetsAreExtraPlusTheLargerOfOffsetAndMinimum) {
    Screen::SetSafeAreaOverride(RectF{-5, 0, 1200, 2300});  // left -5, right clamped to 0, top 40
    auto area = AddContainer([](SafeAreaContainer& c) {
        c.m_minLeftMargin = 12;
        c.m_minRightMargin = 8;
        c.m_addRightMargin = 1;
        c.m_minTopMargin = 30;
        c.m_addTopMargin = 5;
        c.m_hasBottomSafeArea = false;
        c.m_minBottomMargin = 99;  // ignored: the side does not follow the safe area
    });
    Frames(1);
    // Left is max(-5, 12) = 12, right is max(0, 8) + 1 = 9 and top is max(40, 30) + 5 = 45. The
    // disabled bottom gives 0 in spite of its minimum.
    ExpectOffsets(area->Offset(), 12, 9, 0, 45);
}

TEST_F(SafeAreaTest, OffsetsAreConvertedToTheElementsUnits) {
    // 450 x 975 pixels show the reference canvas at 450 / 1080: 50 pixels are 120 units.
    Display::SetFrameSizeOverride(Vec2{450, 975});
    Screen::SetSafeAreaOverride(RectF{0, 25, 450, 900});
    auto area = AddContainer();
    Frames(2);
    // The bottom inset is 25 / (450 / 1080) = 60. The top leaves 975 - 925 = 50 pixels, which
    // become 120.
    ExpectOffsets(area->Offset(), 0, 0, 60, 120);
    // A parent scaled by 2 halves nothing: the element's own scale follows its parent's.
    SafeAreaOffsets scaled = Utils::GetScaledSafeAreaOffsets(*canvas, area->GetTransform());
    ExpectOffsets(scaled, 0, 0, 60, 120);
    area->GetTransform().SetLocalScale({2, 2, 1});
    scaled = Utils::GetScaledSafeAreaOffsets(*canvas, area->GetTransform());
    // Doubling the element's own local scale doubles both results, 60 to 120 and 120 to 240, with
    // screen and canvas untouched.
    ExpectOffsets(scaled, 0, 0, 120, 240);
}

TEST_F(SafeAreaTest, ZeroScalesKeepThePreviousInsets) {
    Screen::SetSafeAreaOverride(RectF{0, 50, 1080, 2240});
    auto area = AddContainer();
    Frames(1);
    ExpectOffsets(area->Offset(), 0, 0, 50, 50);

    // A zero-sized screen gives a zero scale factor: nothing can be converted.
    Display::SetFrameSizeOverride(Vec2{0, 0});
    EXPECT_FALSE(Utils::GetScaledSafeAreaOffsets(*canvas, area->GetTransform()).IsValid());
    // UpdateLayout is called directly, so no layout pass or change event is involved. It meets
    // invalid offsets and must leave the last good 50 and 50 in place rather than write NaN into
    // the rectangle.
    area->UpdateLayout();
    ExpectOffsets(area->Offset(), 0, 0, 50, 50);

    // A canvas scaled to zero by hand, with a valid scale factor.
    Display::SetFrameSizeOverride(Vec2{1080, 2340});
    // Zero on one axis is enough to make the conversion invalid. No frame runs between this and
    // the checks, so no layout pass can touch the scale.
    canvas->GetTransform().SetLocalScale({0, 1, 1});
    EXPECT_FALSE(Utils::GetScaledSafeAreaOffsets(*canvas, area->GetTransform()).IsValid());
    area->UpdateLayout();
    ExpectOffsets(area->Offset(), 0, 0, 50, 50);
}

TEST_F(SafeAreaTest, WithEverySideOffTheElementFillsItsParent) {
    Screen::SetSafeAreaOverride(RectF{30, 60, 1000, 2200});
    auto area = AddContainer([](SafeAreaContainer& c) {
        c.m_hasLeftSafeArea = c.m_hasRightSafeArea = c.m_hasBottomSafeArea = c.m_hasTopSafeArea = false;
        // Without effect, because a minimum margin counts only on a side that follows the safe
        // area.
        c.m_minLeftMargin = 50;
    });
    Frames(1);
    auto rect = area->Owner().GetComponent<engine::ui::RectTransform>();
    EXPECT_EQ(rect->GetSize(), (Vec2{1080, 2340}));
    // Corner 0 is the lower left and corner 2 the upper right, so these two pin the whole
    // rectangle.
    auto corners = rect->GetWorldCorners();
    EXPECT_EQ(corners[0], (Vec2{0, 0}));
    EXPECT_EQ(corners[2], (Vec2{1080, 2340}));
    // Even with zero insets the container still drives the rectangle, so the tracker must list its
    // anchors.
    EXPECT_TRUE(area->Tracker().IsDriven(rect.Get(), DrivenTransformProperties::AnchorMax));
}

TEST_F(SafeAreaTest, DetectorFiresFirstThenOnRealChangesOnly) {
    auto detector = CanvasChangeDetector::GetDetector(*canvas);
    EXPECT_EQ(CanvasChangeDetector::GetDetector(*canvas), detector);  // one per canvas
    int fired = 0;
    auto sub = detector->OnChanged.Add([&] { ++fired; });
    Frames(1);
    EXPECT_EQ(fired, 1) << "the first frame always fires";
    Frames(2);
    EXPECT_EQ(fired, 1);

    // The step from 1 to 0.6 is 0.4, under the detector's threshold of 1.
    canvas->GetTransform().SetLocalScale({0.6f, 0.6f, 1});  // no layout pass: only the scale moves
    loop.RunFrames(1);
    EXPECT_EQ(fired, 1) << "a local scale change below 1";

    // The width moves by only 0.5, so the second event can come only from the orientation.
    Display::SetFrameSizeOverride(Vec2{1080.5f, 2340});
    Screen::SetOrientationOverride(engine::ui::ScreenOrientation::LandscapeLeft);
    Frames(1);
    EXPECT_EQ(fired, 2) << "a rotation, with a size change below 1";

    // The height drops by 340 while the orientation override stays as it was, so this event comes
    // from size alone.
    Display::SetFrameSizeOverride(Vec2{1080, 2000});
    Frames(1);
    EXPECT_EQ(fired, 3) << "a size change of at least 1";
    Frames(1);
    EXPECT_EQ(fired, 3);
}

TEST_F(SafeAreaTest, AreasRecomputeWhenTheCanvasChanges) {
    Screen::SetSafeAreaOverride(RectF{0, 0, 1080, 2300});
    auto area = AddContainer();
    Frames(2);
    ExpectOffsets(area->Offset(), 0, 0, 0, 40);
    // Rotating (or resizing) the device: the detector fires and the area follows next frame.
    Display::SetFrameSizeOverride(Vec2{2340, 1080});
    Screen::SetSafeAreaOverride(RectF{100, 0, 2140, 1080});
    Frames(2);
    // In landscape the scale is 1080 / 2340, about 0.46, so the 100 pixels on each side become
    // about 216.7 units. Right is 2340 - 2240 = 100 as well.
    float f = 1080.0f / 2340.0f;  // the reference canvas now fits by its height
    ExpectOffsets(area->Offset(), 100 / f, 100 / f, 0, 0);
}

TEST_F(SafeAreaTest, AnAreaOutsideAnyCanvasWaitsForOne) {
    auto loose = loop.GetScene().CreateObject("Loose");
    loose->AddComponent<engine::ui::RectTransform>();
    auto area = loose->AddComponent<SafeAreaContainer>();
    area->m_minTopMargin = 25;
    Frames(2);
    // The minimum of 25 is not applied yet: without a canvas there is no scale to convert with, so
    // the insets stay at zero.
    ExpectOffsets(area->Offset(), 0, 0, 0, 0);
    // Reparenting alone must be enough for the area to find the canvas, and the last check shows
    // that the canvas has gained a detector on the way.
    loose->SetParent(&canvas->Owner());
    Frames(2);
    ExpectOffsets(area->Offset(), 0, 0, 0, 25);
    EXPECT_TRUE(canvas->Owner().GetComponent<CanvasChangeDetector>());
}

TEST_F(SafeAreaTest, AHiddenAreaStopsListeningAndClearsItsTracker) {
    auto area = AddContainer();
    Frames(1);
    EXPECT_FALSE(area->Tracker().Entries().empty());
    area->Owner().SetActive(false);
    // Checked without running a frame, so deactivation itself has to release the tracker and the
    // subscription.
    EXPECT_TRUE(area->Tracker().Entries().empty());
    auto detector = canvas->Owner().GetComponent<CanvasChangeDetector>();
    EXPECT_EQ(detector->OnChanged.Count(), 0u);
    area->Owner().SetActive(true);
    // Exactly one handler again: a subscription left over from before hiding would make this 2 and
    // lay the area out twice per change.
    EXPECT_EQ(detector->OnChanged.Count(), 1u);
}

}  // namespace
}  // namespace qmodules::safe_area
