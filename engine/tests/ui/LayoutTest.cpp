// Canvas scaling and rectangle layout.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace engine::ui {
namespace {

using testing::UiFixture;
using LayoutTest = UiFixture;

TEST_F(LayoutTest, Hello) {
    // A 450 x 975 window shows the 1080 x 2340 reference canvas at 450 / 1080 of its size.
    render::Display::SetFrameSizeOverride(Vec2{450, 975});
    auto panel = CreateImage(scene(), "Panel", root(), Color::White())->Rect();
    // In canvas units the panel spans x 270 to 810 and y 0 to 234; times 450 / 1080 that gives the
    // corners expected below, 112.5 to 337.5 and 0 to 97.5.
    panel->Place({0.5f, 0}, {540, 234}, {0, 117});  // bottom-centre, half the width, a tenth of the height
    canvas->Layout();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 450.0f / 1080.0f);
    // The canvas keeps its reference width in its own units; only the scale factor shrinks with
    // the window.
    EXPECT_NEAR(canvas->Owner().GetComponent<RectTransform>()->GetSize().x, 1080, 1e-3);
    auto corners = panel->GetWorldCorners();
    EXPECT_NEAR(corners[0].x, 112.5f, 1e-3);  // lower-left in screen pixels
    EXPECT_NEAR(corners[0].y, 0, 1e-3);
    EXPECT_NEAR(corners[2].x, 337.5f, 1e-3);  // upper-right
    EXPECT_NEAR(corners[2].y, 97.5f, 1e-3);
}

TEST_F(LayoutTest, StretchedElementsFollowTheirParentWithInsets) {
    auto outer = CreateElement(scene(), "Outer", root());
    // The insets run left, bottom, right, top: 1080 - 100 - 300 = 680 wide and 2340 - 200 - 400 =
    // 1740 high.
    outer->Stretch(100, 200, 300, 400);
    auto inner = CreateElement(scene(), "Inner", &outer->Owner());
    // Anchors are fractions of the parent, here its lower right quarter of 340 x 870. The offsets
    // then move the two corners, so a negative maximum offset shrinks the rectangle.
    inner->SetAnchors({0.5f, 0}, {1, 0.5f});
    inner->SetOffsetMin({10, 20});
    inner->SetOffsetMax({-30, -40});
    canvas->Layout();
    EXPECT_EQ(outer->GetSize(), (Vec2{680, 1740}));
    EXPECT_EQ(inner->GetSize(), (Vec2{340 - 40, 870 - 60}));
    auto c = inner->GetWorldCorners();
    EXPECT_NEAR(c[0].x, 100 + 340 + 10, 1e-3);
    EXPECT_NEAR(c[0].y, 200 + 20, 1e-3);
    EXPECT_NEAR(c[2].x, 100 + 680 - 30, 1e-3);
    EXPECT_NEAR(c[2].y, 200 + 870 - 40, 1e-3);
    EXPECT_EQ(inner->GetOffsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(inner->GetOffsetMax(), (Vec2{-30, -40}));
}

TEST_F(LayoutTest, PivotAndScaleMoveTheRectangleAroundThePivot) {
    auto e = CreateElement(scene(), "E", root());
    e->Place({0, 0}, {100, 50}, {200, 300}, {0, 1});  // pivot at its upper-left corner
    e->GetTransform().SetLocalScale({2, 2, 1});
    canvas->Layout();
    auto c = e->GetWorldCorners();
    EXPECT_NEAR(c[1].x, 200, 1e-3);  // upper-left stays on the pivot
    EXPECT_NEAR(c[1].y, 300, 1e-3);
    EXPECT_NEAR(c[3].x, 400, 1e-3);  // lower-right, twice as far
    EXPECT_NEAR(c[3].y, 200, 1e-3);
    // Scaled, the rectangle covers x 200 to 400 and y 200 to 300. Unscaled it would stop at x 300
    // and y 250, so this point is hit only if the hit test allows for scale.
    EXPECT_TRUE(e->ContainsScreenPoint({390, 210}));
    EXPECT_FALSE(e->ContainsScreenPoint({410, 210}));
}

TEST_F(LayoutTest, ScreenReportsFrameSafeAreaAndOrientation) {
    render::Display::SetFrameSizeOverride(Vec2{450, 975});
    EXPECT_EQ(Screen::Width(), 450);
    EXPECT_EQ(Screen::Height(), 975);
    EXPECT_EQ(Screen::SafeArea(), (render::RectF{0, 0, 450, 975}));
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
    render::Display::SetFrameSizeOverride(Vec2{975, 450});
    // Orientation follows the frame's shape while no override is set: wider than high reads as
    // landscape.
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);
    Screen::SetSafeAreaOverride(render::RectF{0, 30, 975, 400});
    EXPECT_EQ(Screen::SafeArea().y, 30);
}

TEST(ImageFill, AmountIsClampedAndNanIsEmpty) {
    Image image;
    // NaN compares false with both bounds, so a clamp made of plain comparisons could let it
    // through; hence its own case.
    for (auto [in, out] : std::vector<std::pair<float, float>>{{0.25f, 0.25f}, {-1, 0}, {2, 1}, {NAN, 0}}) {
        image.SetFillAmount(in);
        EXPECT_EQ(image.GetFillAmount(), out) << in;
    }
}

}  // namespace
}  // namespace engine::ui
