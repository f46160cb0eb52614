// Canvas scaling and rectangle layout, and laying out only what changed.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "UiTestSupport.h"
#include "engine/render/RenderSystem.h"

namespace engine::ui {
namespace {

using testing::UiFixture;
using LayoutTest = UiFixture;

// Checks where rectangles end up on screen and how little work it takes to keep them there. The
// canvas fits its reference size to the frame through a scale factor, and elements below derive
// size and place from their parent, anchors, offsets and pivot. The first tests call Layout by
// hand and compare corners with worked numbers. The DirtyLayoutTest cases run real frames instead,
// read change stamps on the transforms to see what was laid out, and compare the outcome with a
// forced full layout.
TEST_F(LayoutTest, Hello) {
    // A 450 x 975 window shows the 1080 x 2340 reference canvas at 450 / 1080 of its size.
    render::Display::SetFrameSizeOverride(Vec2{450, 975});
    auto panel = CreateImage(scene(), "Panel", root(), Color::White())->Rect();
    // The pivot is the centre, so an offset of 117, half the height, puts the lower edge on the
    // bottom of the screen.
    panel->Place({0.5f, 0}, {540, 234}, {0, 117});  // bottom-centre, half the width, a tenth of the height
    canvas->Layout();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 450.0f / 1080.0f);
    EXPECT_NEAR(canvas->Owner().GetComponent<RectTransform>()->GetSize().x, 1080, 1e-3);
    auto corners = panel->GetWorldCorners();
    // The panel is 540 x 450 / 1080 = 225 pixels wide around the middle at 225, so it runs from
    // 112.5 to 337.5. Its height is 234 x 450 / 1080 = 97.5.
    EXPECT_NEAR(corners[0].x, 112.5f, 1e-3);  // lower-left in screen pixels
    EXPECT_NEAR(corners[0].y, 0, 1e-3);
    EXPECT_NEAR(corners[2].x, 337.5f, 1e-3);  // upper-right
    EXPECT_NEAR(corners[2].y, 97.5f, 1e-3);
}

TEST_F(LayoutTest, StretchedElementsFollowTheirParentWithInsets) {
    auto outer = CreateElement(scene(), "Outer", root());
    // The insets are left, bottom, right, top: 1080 - 100 - 300 = 680 wide and 2340 - 200 - 400 =
    // 1740 high.
    outer->Stretch(100, 200, 300, 400);
    auto inner = CreateElement(scene(), "Inner", &outer->Owner());
    // The right half of the width and the lower half of the height: 340 x 870 before the offsets
    // take 10 + 30 and 20 + 40 away.
    inner->SetAnchors({0.5f, 0}, {1, 0.5f});
    inner->SetOffsetMin({10, 20});
    // Offsets are measured from the upper-right anchor here, so negative values move the edge
    // inwards.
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
    // Unscaled, the rectangle spans x 200 to 300 and y 250 to 300. Scaling by 2 about the
    // upper-left corner stretches it right and down, to 400 and 200.
    e->Place({0, 0}, {100, 50}, {200, 300}, {0, 1});  // pivot at its upper-left corner
    e->GetTransform().SetLocalScale({2, 2, 1});
    canvas->Layout();
    auto c = e->GetWorldCorners();
    EXPECT_NEAR(c[1].x, 200, 1e-3);  // upper-left stays on the pivot
    EXPECT_NEAR(c[1].y, 300, 1e-3);
    EXPECT_NEAR(c[3].x, 400, 1e-3);  // lower-right, twice as far
    EXPECT_NEAR(c[3].y, 200, 1e-3);
    // Inside just because of the scale: the unscaled rectangle ends at x 300. The next point lies
    // 10 past the scaled edge.
    EXPECT_TRUE(e->ContainsScreenPoint({390, 210}));
    EXPECT_FALSE(e->ContainsScreenPoint({410, 210}));
}

TEST_F(LayoutTest, ScreenReportsFrameSafeAreaAndOrientation) {
    render::Display::SetFrameSizeOverride(Vec2{450, 975});
    EXPECT_EQ(Screen::Width(), 450);
    EXPECT_EQ(Screen::Height(), 975);
    // Without an override the safe area is the whole frame.
    EXPECT_EQ(Screen::SafeArea(), (render::RectF{0, 0, 450, 975}));
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
    render::Display::SetFrameSizeOverride(Vec2{975, 450});
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);
    Screen::SetSafeAreaOverride(render::RectF{0, 30, 975, 400});
    EXPECT_EQ(Screen::SafeArea().y, 30);
}

// The interface system in the loop on the null display, as a headless run has it: every frame's
// render phase lays out what changed. Canvas (root) > Panel > {Left > LeftChild, Right}, and Sibling
// beside Panel.
class DirtyLayoutTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        render::RenderOptions options;
        options.mode = render::DisplayMode::Null;
        display = std::make_unique<render::RenderSystem>(options);
        // The same size as the reference resolution, so the scale factor starts at 1 and the
        // numbers in these tests are in screen pixels too.
        render::Display::SetFrameSizeOverride(Vec2{1080, 2340});
        ui = std::make_unique<UiSystem>(display.get());
        loop.Loop().AddSystem(display.get());
        loop.Loop().AddSystem(ui.get());
        panel = Add("Panel", root());
        // Leaves 1080 - 40 - 80 = 960 by 2340 - 60 - 100 = 2180.
        panel->Stretch(40, 60, 80, 100);
        left = Add("Left", &panel->Owner());
        left->Place({0, 0.5f}, {300, 400}, {20, 0}, {0, 0.5f});
        leftChild = Add("LeftChild", &left->Owner());
        // Spans Left's full width and lower half, so its size depends on its parent's: 300 - 20 =
        // 280 by 200 - 10 = 190.
        leftChild->SetAnchors({0, 0}, {1, 0.5f});
        leftChild->SetSizeDelta({-20, -10});
        right = Add("Right", &panel->Owner());
        right->Place({1, 1}, {200, 200}, {-10, -10}, {1, 1});
        sibling = Add("Sibling", root());
        sibling->Place({0.5f, 0}, {500, 100}, {0, 50});
        // The first frame places everything, so each test starts with nothing waiting for layout.
        loop.RunFrames(1);
    }
    void TearDown() override {
        // The loop holds plain pointers to both systems, so they leave it before they are
        // destroyed.
        loop.Loop().RemoveSystem(ui.get());
        loop.Loop().RemoveSystem(display.get());
        UiFixture::TearDown();
        // The interface system was built with a pointer to the display and therefore goes first.
        ui.reset();
        display.reset();
    }

    Handle<RectTransform> Add(const std::string& name, SceneObject* parent) {
        auto rect = CreateElement(scene(), name, parent);
        // Elements are recorded by name, so names must be unique within a test: a second one with
        // the same name would replace the first and drop it from the checks. Objects made in other
        // ways, such as with AddButton, are not watched.
        elements[name] = rect;
        return rect;
    }
    // When each element's placement was last written.
    std::map<std::string, std::uint64_t> Stamps() const {
        std::map<std::string, std::uint64_t> out;
        for (const auto& [name, rect] : elements) out[name] = rect->GetTransform().LastChange();
        return out;
    }
    // The elements whose placement was written since `before` (or made since).
    std::set<std::string> LaidOutSince(const std::map<std::string, std::uint64_t>& before) const {
        std::set<std::string> out;
        for (const auto& [name, rect] : elements) {
            auto it = before.find(name);
            // An element missing from the earlier stamps counts as laid out, which is how new
            // children appear in the result.
            if (it == before.end() || rect->GetTransform().LastChange() != it->second) out.insert(name);
        }
        return out;
    }
    std::map<std::string, std::array<Vec2, 4>> Corners() const {
        std::map<std::string, std::array<Vec2, 4>> out;
        for (const auto& [name, rect] : elements) out[name] = rect->GetWorldCorners();
        return out;
    }
    // What a layout of everything, from scratch, makes of the elements as they stand.
    std::map<std::string, std::array<Vec2, 4>> CornersOfAFullLayout() {
        // Starts at the fixture's canvas and places what is below it anew. Take the corners to
        // compare before calling this, because afterwards any stale placement has been
        // overwritten.
        canvas->Owner().GetComponentPtr<RectTransform>()->ForceLayout();
        return Corners();
    }

    std::unique_ptr<render::RenderSystem> display;
    std::unique_ptr<UiSystem> ui;
    std::map<std::string, Handle<RectTransform>> elements;
    Handle<RectTransform> panel, left, leftChild, right, sibling;
};

TEST_F(DirtyLayoutTest, AFrameOrAPressWithNothingChangedLaysNothingOut) {
    int clicks = 0;
    auto button = AddButton("Button", &sibling->Owner(), {50, 50}, {100, 100}, &clicks);
    // Lets the new button be laid out first, so that the stamps are taken in a settled state.
    loop.RunFrames(1);
    const auto before = Stamps();
    const auto corners = Corners();
    loop.RunFrames(3);
    EXPECT_EQ(LaidOutSince(before), std::set<std::string>{});
    const Vec2 onTheButton = button->Owner().GetComponentPtr<RectTransform>()->GetScreenCenter();
    EXPECT_TRUE(events->Press(onTheButton).clicked);
    // A press needs current rectangles too, but must not write placements that are already right.
    EXPECT_EQ(LaidOutSince(before), std::set<std::string>{});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Corners(), corners);
    EXPECT_EQ(CornersOfAFullLayout(), corners);  // and nothing was stale
}

TEST_F(DirtyLayoutTest, AChangeLaysOutWhatDependsOnItAndASameValueNothing) {
    struct Case {
        const char* what;
        std::function<void()> change;
        // The exact set: an element laid out without need fails the case just as a forgotten one
        // does.
        std::set<std::string> laidOut;
    };
    // A size change reaches everything below the panel, and Sibling, which stands beside it, is
    // left alone.
    const std::set<std::string> panelDown{"Panel", "Left", "LeftChild", "Right"};
    for (const Case& c : std::vector<Case>{
             {"a size",
              [&] {
                  // Cases build on one another; the tree keeps the edits of the earlier ones.
                  panel->SetSizeDelta(panel->GetSizeDelta() + Vec2{-30, 0});
              },
              panelDown},
             {"the anchors",
              [&] {
                  left->SetAnchors({0, 0.4f}, {0, 0.6f});
              },
              {"Left", "LeftChild"}},
             {"one anchor",
              [&] {
                  // A leaf changes, so neither its parent nor its siblings need work.
                  leftChild->SetAnchorMax({1, 0.75f});
              },
              {"LeftChild"}},
             {"the pivot",
              [&] {
                  left->SetPivot({0.5f, 0.5f});
              },
              {"Left", "LeftChild"}},
             {"an offset",
              [&] {
                  panel->SetOffsetMin({50, 60});
              },
              panelDown},
             {"the anchored position: the children move with their parent's transform",
              [&] {
                  // Left keeps its size, so LeftChild's place relative to it stays the same and
                  // its own transform need not be written.
                  left->SetAnchoredPosition({35, 5});
              },
              {"Left"}},
             {"a stretch", [&] { right->Stretch(5, 5, 5, 5); }, {"Right"}},
             {"a new child",
              [&] {
                  // Adding a child does not lay out the parent again, as Right's rectangle does
                  // not depend on what it holds.
                  Add("New", &right->Owner())->Place({0.5f, 0.5f}, {10, 10});
              },
              {"New"}},
             {"a new child left as it was made", [&] { Add("Default", &right->Owner()); }, {"Default"}},
             {"the same size", [&] { panel->SetSizeDelta(panel->GetSizeDelta()); }, {}},
             {"the same anchors", [&] { left->SetAnchors(left->GetAnchorMin(), left->GetAnchorMax()); }, {}},
             {"the same pivot", [&] { left->SetPivot(left->GetPivot()); }, {}},
             {"the same position", [&] { left->SetAnchoredPosition(left->GetAnchoredPosition()); }, {}},
             {"the same offsets", [&] { panel->SetOffsetMax(panel->GetOffsetMax()); }, {}},
             {"the same placement",
              [&] {
                  sibling->Place(sibling->GetAnchorMin(), sibling->GetSizeDelta(),
                                 sibling->GetAnchoredPosition(), sibling->GetPivot());
              },
              {}},
             {"the same stretch", [&] { right->Stretch(5, 5, 5, 5); }, {}},
         }) {
        const auto before = Stamps();
        c.change();
        // Tested before the frame: the elements marked as waiting must be the very ones the frame
        // then writes.
        for (const auto& [name, rect] : elements)
            EXPECT_EQ(rect->NeedsLayout(), c.laidOut.count(name) == 1) << c.what << ": " << name;
        loop.RunFrames(1);
        EXPECT_EQ(LaidOutSince(before), c.laidOut) << c.what;
        const auto corners = Corners();
        EXPECT_EQ(CornersOfAFullLayout(), corners) << c.what;
    }
}

TEST_F(DirtyLayoutTest, SizesFollowAChangeAtOnceAndPlacesAtTheNextLayout) {
    // A parent's size: the child's size is right before any layout runs.
    panel->SetSizeDelta(panel->GetSizeDelta() + Vec2{0, -200});
    // Left has a fixed size, so the panel's pending change does not alter its child: 400 / 2 - 10
    // is still 190.
    EXPECT_EQ(leftChild->GetSize(), (Vec2{300 - 20, 200 - 10}));
    left->SetSizeDelta({300, 600});
    // Now the parent's own height counts: 600 / 2 - 10 = 290, with no layout in between.
    EXPECT_EQ(leftChild->GetSize(), (Vec2{280, 290}));

    loop.RunFrames(1);

    // The screen: a frame a third narrower shows the reference height at a smaller factor, so the
    // canvas is wider in interface units.
    render::Display::SetFrameSizeOverride(Vec2{720, 2340});
    // The width ratio sets the factor, 2/3, where the height ratio would be 1. In interface units
    // the canvas keeps its width of 1080 and grows in height to 2340 / (2/3) = 3510.
    const float factor = 720.0f / 1080.0f;
    const Vec2 canvasSize = Vec2{720, 2340} / factor;
    EXPECT_EQ(canvas->Owner().GetComponentPtr<RectTransform>()->GetSize(), canvasSize);
    // The insets take 40 + 80 and 60 + 100, and the 200 is what was cut from the height at the
    // start of this test: 960 x 3150.
    EXPECT_EQ(panel->GetSize(), (canvasSize + Vec2{-120, -160 - 200}));
    const auto before = Stamps();
    loop.RunFrames(1);
    EXPECT_EQ(LaidOutSince(before).size(), elements.size());  // a new screen places everything
    // The left inset of 40 units is about 26.67 pixels at this factor.
    EXPECT_NEAR(panel->GetWorldCorners()[0].x, 40 * factor, 1e-3);

    // The canvas's reference resolution works the same way.
    canvas->SetReferenceResolution({540, 1170});
    EXPECT_EQ(canvas->ScaleFactor(), 720.0f / 540.0f);
    // At a factor of 4/3 the canvas is 540 x 1755 units, which leaves the panel 420 x 1395.
    EXPECT_EQ(panel->GetSize(), (Vec2{720, 2340} / (720.0f / 540.0f) + Vec2{-120, -360}));
    loop.RunFrames(1);
    const auto corners = Corners();
    EXPECT_EQ(CornersOfAFullLayout(), corners);

    // The canvas itself is the layout's to place: moved away, it is put back.
    canvas->GetTransform().SetLocalPosition({0, 0, 0});
    canvas->GetTransform().SetLocalScale({1, 1, 1});
    loop.RunFrames(1);
    // Half of the 720 x 2340 frame: the canvas is centred on the screen again, and the unchanged
    // corners show that its scale came back too.
    EXPECT_EQ(canvas->GetTransform().LocalPosition(), (Vec3{360, 1170, 0}));
    EXPECT_EQ(Corners(), corners);
}

TEST_F(DirtyLayoutTest, ARectangleAddedAboveLaidOutOnesPlacesThem) {
    // An object without a rectangle places nothing below it ...
    auto holder = scene().CreateObject("Holder", &panel->Owner());
    auto inner = Add("Inner", holder.Get());
    inner->Place({1, 1}, {100, 100}, {0, 0}, {1, 1});
    loop.RunFrames(1);
    EXPECT_EQ(inner->GetTransform().LocalPosition().xy(), (Vec2{0, 0}));
    // ... until it gets one: what is below is then laid out in it.
    holder->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {400, 400});
    const auto before = Stamps();
    loop.RunFrames(1);
    // The holder is placed as well but was not made through Add, so it does not show up here.
    EXPECT_EQ(LaidOutSince(before), std::set<std::string>{"Inner"});
    EXPECT_EQ(inner->GetTransform().LocalPosition().xy(), (Vec2{200, 200}));
    const auto corners = Corners();
    EXPECT_EQ(CornersOfAFullLayout(), corners);
}

TEST_F(DirtyLayoutTest, ARootCanvasBelowAnotherRectangleStaysFittedToTheScreen) {
    // Made without a parent, so no canvas stands above the one below it and that one is a root
    // canvas.
    auto outer = CreateElement(scene(), "Outer", nullptr);
    auto inner = CreateCanvas(scene(), "Inner", &outer->Owner());
    ASSERT_TRUE(inner->IsRootCanvas());
    loop.RunFrames(1);
    const Vec3 fitted = inner->GetTransform().LocalPosition();
    EXPECT_EQ(fitted, (Vec3{540, 1170, 0}));
    // A forced layout of the outer rectangle goes down its tree and must pass over the canvas,
    // whose place comes from the screen.
    outer->ForceLayout();
    EXPECT_EQ(inner->GetTransform().LocalPosition(), fitted);
}

TEST_F(DirtyLayoutTest, AnElementThatBecomesARootCanvasTakesTheScreen) {
    auto outer = CreateElement(scene(), "Outer", nullptr);
    auto inner = CreateElement(scene(), "Inner", &outer->Owner());
    inner->Stretch(10, 10, 10, 10);
    // A new element without a parent is 100 x 100, less 10 on each side.
    EXPECT_EQ(inner->GetSize(), (Vec2{80, 80}));
    outer->Owner().AddComponent<Canvas>();
    // The new canvas takes the screen size at once, with no frame run: 1080 - 20 by 2340 - 20.
    EXPECT_EQ(inner->GetSize(), (Vec2{1060, 2320}));
}

TEST_F(DirtyLayoutTest, ACanvasMovedToTheSceneRootIsLaidOutAsARootCanvas) {
    auto nested = CreateCanvas(scene(), "Nested", &panel->Owner());
    auto inside = Add("Inside", &nested->Owner());
    // Centred on (5, 5) with a size of 10, its lower-left corner is that of the canvas, so it must
    // land on the screen's corner once the canvas fills the screen.
    inside->Place({0, 0}, {10, 10}, {5, 5});
    loop.RunFrames(1);
    nested->Owner().SetParent(nullptr);
    loop.RunFrames(1);
    EXPECT_EQ(nested->GetTransform().LocalPosition(), (Vec3{540, 1170, 0}));  // fitted to the screen
    EXPECT_NEAR(inside->GetWorldCorners()[0].x, 0, 1e-3);
    EXPECT_NEAR(inside->GetWorldCorners()[0].y, 0, 1e-3);
}

TEST_F(DirtyLayoutTest, AnElementMovedToAnotherParentIsLaidOutInIt) {
    left->Owner().SetParent(&sibling->Owner());
    EXPECT_EQ(leftChild->GetSize(), (Vec2{280, 400 * 0.5f - 10}));
    // The new parent alone is reason to lay out again, although none of Left's own values changed.
    EXPECT_TRUE(left->NeedsLayout());
    loop.RunFrames(1);
    const auto corners = Corners();
    EXPECT_EQ(CornersOfAFullLayout(), corners);
    // Left's centre-left anchor now sits at Sibling's centre-left, 20 units in.
    const auto s = sibling->GetWorldCorners();
    EXPECT_NEAR(left->GetWorldCorners()[0].x, s[0].x + 20, 1e-3);
    // The pivot is halfway up the left side and the height is 400, so the lower corner lies 200
    // below Sibling's middle.
    EXPECT_NEAR(left->GetWorldCorners()[0].y, (s[0].y + s[1].y) / 2 - 200, 1e-3);
}

// Random edits of a random tree, each followed by a frame: every rectangle ends where a layout of
// everything from scratch would put it, to the last bit.
TEST_F(DirtyLayoutTest, LayingOutWhatChangedEndsWhereAFullLayoutDoes) {
    // A fixed seed repeats the same edits on each run of a build, so the step named in a failure
    // can be reached again.
    std::mt19937 rng(23);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // One of 0, 0.25, 0.5, 0.75 and 1. Minimum and maximum are drawn independently, so anchors can
    // come out reversed, and both kinds of layout have to agree there too.
    auto fraction = [&] { return static_cast<float>(pick(5)) / 4.0f; };
    // A whole number from -200 to 200, which also allows negative sizes.
    auto amount = [&] { return static_cast<float>(pick(401) - 200); };
    std::vector<Handle<RectTransform>> all{panel, left, leftChild, right, sibling};
    for (int i = 0; i < 30; ++i) {
        // The handle is copied, not referenced, because push_back below may move the vector's
        // storage.
        auto parent = all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
        all.push_back(Add("E" + std::to_string(i), &parent->Owner()));
    }
    for (int step = 0; step < 400; ++step) {
        RectTransform& r = *all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
        switch (pick(8)) {
            case 0:
                r.SetAnchors({fraction(), fraction()}, {fraction(), fraction()});
                break;
            case 1:
                r.SetPivot({fraction(), fraction()});
                break;
            case 2:
                r.SetSizeDelta({amount(), amount()});
                break;
            case 3:
                r.SetAnchoredPosition({amount(), amount()});
                break;
            case 4:
                r.SetOffsetMin({amount(), amount()});
                break;
            case 5:
                r.Stretch(amount(), amount(), amount(), amount());
                break;
            case 6: {
                // To another parent that is not below it.
                auto to = all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
                bool below = false;
                // Walks from the new parent up to the scene root, starting with the parent itself,
                // so picking the element as its own parent is ruled out too. Without this a move
                // could close a loop in the tree.
                for (SceneObject* o = &to->Owner(); o; o = o->Parent()) below = below || o == &r.Owner();
                if (!below) r.Owner().SetParent(&to->Owner());
                break;
            }
            default:
                // Flips the element's own flag, so elements are also edited and moved while
                // hidden, and must be right once they are shown again.
                r.Owner().SetActive(!r.Owner().ActiveSelf());
                break;
        }
        // About one step in ten changes the frame width, to between 540 and 920, which affects the
        // canvas and all that depends on it.
        if (pick(10) == 0) render::Display::SetFrameSizeOverride(Vec2{540.0f + 20 * pick(20), 2340});
        // About one step in three runs a frame, so several edits often wait for the same layout,
        // as they would within one frame of a program.
        if (pick(3) == 0) loop.RunFrames(1);
        if (step % 50 == 49) {
            // The last edits may still be waiting, so a frame runs before the corners are read.
            loop.RunFrames(1);
            const auto corners = Corners();
            // Compared without tolerance. A mismatch ends the test, as later steps would start
            // from a tree that has already gone wrong.
            ASSERT_EQ(CornersOfAFullLayout(), corners) << "after step " << step;
        }
    }
}

TEST(ImageFill, AmountIsClampedAndNanIsEmpty) {
    Image image;
    // NaN needs care of its own, since its comparisons are false and a plain clamp can let it
    // through. A stored NaN would fail here, as it equals nothing.
    for (auto [in, out] : std::vector<std::pair<float, float>>{{0.25f, 0.25f}, {-1, 0}, {2, 1}, {NAN, 0}}) {
        image.SetFillAmount(in);
        EXPECT_EQ(image.GetFillAmount(), out) << in;
    }
}

}  // namespace
}  // namespace engine::ui
