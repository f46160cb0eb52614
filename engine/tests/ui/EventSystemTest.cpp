// Press routing: the topmost target wins, groups block or pass presses, buttons that are not
// interactable swallow them.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace engine::ui {
namespace {

using testing::UiFixture;
using EventSystemTest = UiFixture;

// Builds small trees of buttons, images and groups, sends presses at screen points and checks
// which target was hit, which button it belongs to and whether that button clicked. A result keeps
// the three apart, because a press can hit a target that has no button, or find a button that does
// not click. Most tests call Press directly on the fixture's event system; the last two queue
// presses with InjectPress and let a frame of the loop deliver them. Canvas units and screen
// pixels coincide here, so a button placed at a point is pressed at that same point.
TEST_F(EventSystemTest, Hello) {
    int clicks = 0;
    auto play = CreateButton(scene(), "Play", root(), "Play", Color::White(), Color::Black());
    // Centred and 600 x 200, the button covers x 240 to 840 and y 1070 to 1270, so (100, 100)
    // further down misses it.
    play->Owner().GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {600, 200});
    auto subscription = play->OnClick().Add([&] { ++clicks; });
    PressResult hit = events->Press({540, 1170});  // the centre of the screen
    EXPECT_TRUE(hit.clicked);
    EXPECT_EQ(hit.button.Get(), play.Get());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(events->Press({100, 100}).clicked);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TopmostTargetWinsAndLabelsPassThePressToTheirButton) {
    int under = 0, over = 0;
    // Positions are centres: Under spans 300 to 700 on both axes and Over 400 to 800, so (650,
    // 650) lies in both and (350, 350) in Under alone.
    AddButton("Under", root(), {500, 500}, {400, 400}, &under);
    auto overButton =
        AddButton("Over", root(), {600, 600}, {400, 400}, &over);  // later sibling: drawn on top
    auto hit = events->Press({650, 650});                          // inside both, and on Over's label
    // The target is the button's own object, not its label: the text on top does not catch the
    // press.
    EXPECT_EQ(hit.target->Owner().Name(), "Over");
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    events->Press({350, 350});  // only Under
    EXPECT_EQ(under, 1);
    // A press target child of a button bubbles up to it.
    auto icon = CreateImage(scene(), "Icon", &overButton->Owner(), Color::White());
    // Anchored to Over's upper-right corner at (800, 800) and moved in by 30, the icon is centred
    // on (770, 770), still inside the button.
    icon->Rect()->Place({1, 1}, {50, 50}, {-30, -30});
    hit = events->Press({770, 770});
    // Target and button differ here: the icon is what was hit, while the click goes to the button
    // above it in the tree.
    EXPECT_EQ(hit.target.Get(), icon.Get());
    EXPECT_EQ(over, 2);
}

TEST_F(EventSystemTest, RootCanvasSortingOrderDecidesWhichCanvasIsOnTop) {
    int low = 0, high = 0;
    auto top = CreateCanvas(scene(), "Top");
    // With equal sorting orders the place in the scene would decide, so the order must differ for
    // this test to show anything.
    top->SetSortingOrder(10);
    AddButton("High", &top->Owner(), {500, 500}, {200, 200}, &high);
    AddButton("Low", root(), {500, 500}, {200, 200}, &low);  // made later, but on the lower canvas
    events->Press({500, 500});
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
}

TEST_F(EventSystemTest, CanvasesOfOneSortingOrderStackInSceneOrderWhateverOrderTheyWereShownIn) {
    int first = 0, second = 0;
    auto a = CreateCanvas(scene(), "A");
    auto b = CreateCanvas(scene(), "B");
    AddButton("First", &a->Owner(), {500, 500}, {200, 200}, &first);
    AddButton("Second", &b->Owner(), {500, 500}, {200, 200}, &second);
    // A is shown again after B, yet B stays on top: it comes later in the scene.
    a->Owner().SetActive(false);
    // Showing A again is what could put it last in a list kept in order of activation; the press
    // below would then reach First.
    a->Owner().SetActive(true);
    events->Press({500, 500});
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    // A hidden canvas takes no presses; a disabled one neither.
    b->Owner().SetActive(false);
    events->Press({500, 500});
    EXPECT_EQ(first, 1);
    // With B hidden and A disabled only the fixture's canvas is left, and it has nothing at this
    // point, so there is no target at all.
    a->SetEnabled(false);
    EXPECT_FALSE(events->Press({500, 500}).target);
    // A canvas below another is part of that one's tree, not a root of its own.
    a->SetEnabled(true);
    auto nested = CreateCanvas(scene(), "Nested");
    nested->Owner().SetParent(&a->Owner());
    // B is still hidden from above and is not listed either; the two that remain come in scene
    // order.
    EXPECT_EQ(Canvas::RootCanvases(scene()), (std::vector<Canvas*>{canvas.Get(), a.Get()}));
}

TEST_F(EventSystemTest, GroupsBlockPassAndDisarm) {
    int clicks = 0;
    AddButton("Play", root(), {540, 1170}, {600, 200}, &clicks);
    // A full-screen overlay (the loading screen) above the button.
    auto overlay = CreateImage(scene(), "Overlay", root(), Color::Black());
    overlay->Rect()->Stretch();
    // The group sits on the overlay's own object, so its settings govern the overlay's image
    // itself and not just children.
    auto group = overlay->Owner().AddComponent<CanvasGroup>();

    struct Case {
        const char* what;
        bool blocks;
        bool active;
        float alpha;
        // Clicks this one press adds, not a total: 0, 0, 1, 1 makes the running count 0, 0, 1, 2.
        int clicksAfter;
    };
    int expected = 0;
    for (const Case& c : {Case{"blocking overlay stops presses", true, true, 1, 0},
                          Case{"even when fully transparent", true, true, 0, 0},
                          Case{"a group that does not block lets them through", false, true, 1, 1},
                          Case{"an inactive overlay is not there", true, false, 1, 1}}) {
        // Every case sets all three values, so nothing carries over from the one before. The last
        // case blocks again, which leaves the inactive object as the sole reason the press gets
        // through.
        group->SetBlocksInput(c.blocks);
        group->SetAlpha(c.alpha);
        overlay->Owner().SetActive(c.active);
        events->Press({540, 1170});
        expected += c.clicksAfter;
        EXPECT_EQ(clicks, expected) << c.what;
    }
}

TEST_F(EventSystemTest, ButtonsThatAreNotInteractableSwallowPresses) {
    int under = 0, over = 0;
    AddButton("Under", root(), {540, 1170}, {600, 200}, &under);
    // The panel is a later sibling of Under, so the button inside it is drawn over the one at the
    // same place.
    auto panel = CreateElement(scene(), "Panel", root());
    panel->Stretch();
    auto group = panel->Owner().AddComponent<CanvasGroup>();
    auto overButton = AddButton("Over", &panel->Owner(), {540, 1170}, {600, 200}, &over);

    overButton->SetInteractable(false);
    PressResult r = events->Press({540, 1170});
    // The button is still reported although it did not click, which lets a caller tell a swallowed
    // press from a miss.
    EXPECT_EQ(r.button.Get(), overButton.Get());
    EXPECT_FALSE(r.clicked);
    EXPECT_EQ(over + under, 0);  // the press does not fall through to the button beneath

    // The button's own flag is on again, so from here the group on its parent is the one thing
    // holding it back.
    overButton->SetInteractable(true);
    group->SetInteractable(false);  // a popup that is fading away
    events->Press({540, 1170});
    EXPECT_EQ(over + under, 0);
    // The tint follows the group as well: a button disarmed from above looks disabled although its
    // own flag is on.
    EXPECT_EQ(overButton->CurrentTint(), overButton->GetDisabledTint());

    // This group goes on the button's own object. The panel's group stays not interactable, so the
    // click below proves that its setting no longer reaches the button.
    auto inner = panel->Owner().FindChild("Over")->AddComponent<CanvasGroup>();
    inner->SetIgnoreParentGroups(true);  // a group that ignores its parents re-arms what is below it
    EXPECT_TRUE(events->Press({540, 1170}).clicked);
    EXPECT_EQ(over, 1);
}

TEST_F(EventSystemTest, DisabledNestedCanvasHidesItsSubtree) {
    int clicks = 0;
    auto nested = CreateCanvas(scene(), "Loading", root());
    AddButton("Inside", &nested->Owner(), {540, 1170}, {600, 200}, &clicks);
    nested->SetEnabled(false);
    // The button itself is still active and enabled; the canvas above it being off is enough to
    // take it out of the search.
    EXPECT_FALSE(events->Press({540, 1170}).target);
    nested->SetEnabled(true);
    EXPECT_TRUE(events->Press({540, 1170}).clicked);
    EXPECT_EQ(clicks, 1);
}

// Presses find what they hit without walking the trees again while nothing changed; each change
// below, made between two presses on one spot, is seen by the second.
TEST_F(EventSystemTest, APressSeesEveryChangeMadeSinceTheLastOne) {
    const Vec2 spot{540, 1170};
    // Empty at first; the panel and the image move onto this canvas in later cases.
    auto top = CreateCanvas(scene(), "Top");
    auto under = AddButton("Under", root(), spot, {600, 200}, nullptr);
    auto over = CreateImage(scene(), "Over", root(), Color::White());
    over->Rect()->Place({0, 0}, {300, 300}, spot);
    auto panel = CreateElement(scene(), "Panel", root());
    panel->Stretch();
    auto group = panel->Owner().AddComponent<CanvasGroup>();
    // From bottom to top the stack at the spot is Under, Over, InPanel, and all three cover it.
    // Whatever a case takes away therefore uncovers the next one down.
    auto inPanel = AddButton("InPanel", &panel->Owner(), spot, {100, 100}, nullptr);
    // Presses the spot and writes the result as "target/button", with "-" for none, so that one
    // string comparison covers target, button and click.
    auto nameOf = [&] {
        PressResult r = events->Press(spot);
        return std::string(r.target ? r.target->Owner().Name() : "-") + "/" +
               (r.button ? r.button->Owner().Name() : "-") + (r.button && !r.clicked ? " (not clicked)" : "");
    };
    struct Case {
        const char* what;
        // Changes pile up: each case starts from the state the previous ones left, so cases cannot
        // be reordered, dropped or inserted without tracing the expectations after them again.
        std::function<void()> change;
        const char* hit;  // target/button
    };
    for (const Case& c : std::vector<Case>{
             {"as built", [] {}, "InPanel/InPanel"},
             {"the panel's group does not block", [&] { group->SetBlocksInput(false); }, "Over/-"},
             {"the image's component is off", [&] { over->SetEnabled(false); }, "Under/Under"},
             {"it is on again", [&] { over->SetEnabled(true); }, "Over/-"},
             {"a button joins the image", [&] { over->Owner().AddComponent<Button>(); }, "Over/Over"},
             {"the image is hidden", [&] { over->Owner().SetActive(false); }, "Under/Under"},
             {"the group is off", [&] { group->SetEnabled(false); }, "InPanel/InPanel"},
             {"and on again", [&] { group->SetEnabled(true); }, "Under/Under"},
             {"the group is on and not interactable",
              [&] {
                  // The group is already on at this point. Blocking again makes InPanel the target
                  // once more, and not being interactable keeps it from clicking.
                  group->SetEnabled(true);
                  group->SetBlocksInput(true);
                  group->SetInteractable(false);
              },
              "InPanel/InPanel (not clicked)"},
             {"the panel moves to the other canvas", [&] { panel->Owner().SetParent(&top->Owner()); },
              "InPanel/InPanel (not clicked)"},
             {"which goes below", [&] { top->SetSortingOrder(-1); }, "Under/Under"},
             {"and above again", [&] { top->SetSortingOrder(1); }, "InPanel/InPanel (not clicked)"},
             {"the canvas is off", [&] { top->SetEnabled(false); }, "Under/Under"},
             {"and on again", [&] { top->SetEnabled(true); }, "InPanel/InPanel (not clicked)"},
             {"the image is shown again, below that canvas", [&] { over->Owner().SetActive(true); },
              "InPanel/InPanel (not clicked)"},
             {"and moves to it, over the panel", [&] { over->Owner().SetParent(&top->Owner()); },
              "Over/Over"},
             {"an image gets its rectangle after it was shown",
              [&] {
                  auto late = scene().CreateObject("Late", &top->Owner());
                  late->AddComponent<Image>();
                  // This press happens while Late has an image but no rectangle, so whatever is
                  // remembered between presses is brought up to date without it. Adding the
                  // rectangle afterwards must then be noticed by itself.
                  events->Press(spot);
                  late->AddComponent<RectTransform>()->Place({0, 0}, {50, 50}, spot);
              },
              "Late/-"},
         }) {
        c.change();
        // The press is made inside nameOf, after the change and with no frame or layout call in
        // between.
        EXPECT_EQ(nameOf(), c.hit) << c.what;
    }
}

TEST_F(EventSystemTest, ListenersAreRemovedOneByOne) {
    auto button = AddButton("B", root(), {540, 1170}, {600, 200}, nullptr);
    int a = 0, b = 0;
    auto subA = button->OnClick().Add([&] { ++a; });
    auto subB = button->OnClick().Add([&] { ++b; });
    events->Press({540, 1170});
    // Takes away the first listener alone: the first press counted in both, the second just in b.
    subA.Dispose();
    events->Press({540, 1170});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST_F(EventSystemTest, OnlyAnActiveEventSystemRoutesPresses) {
    int clicks = 0;
    AddButton("B", root(), {540, 1170}, {600, 200}, &clicks);
    UiSystem ui;
    loop.Loop().AddSystem(&ui);
    EXPECT_EQ(EventSystem::Current(), events.Get());
    events->Owner().SetActive(false);
    EXPECT_EQ(EventSystem::Current(), nullptr);
    // This press is dropped, not kept for later: after the event system is active again the count
    // reaches 1, not 2.
    ui.InjectPress({540, 1170});
    loop.RunFrames(1);
    EXPECT_EQ(clicks, 0);
    events->Owner().SetActive(true);
    ui.InjectPress({540, 1170});
    loop.RunFrames(1);
    EXPECT_EQ(clicks, 1);
    // The loop holds a plain pointer to this local, so it must be removed before the test returns
    // and destroys it.
    loop.Loop().RemoveSystem(&ui);
}

TEST_F(EventSystemTest, AThrowingListenerIsLoggedAndLaterPressesStillArrive) {
    int clicks = 0;
    auto bad = AddButton("Bad", root(), {200, 200}, {100, 100}, nullptr);
    // No handle is kept for this listener, so Release is called on the subscription that Add
    // returns.
    bad->OnClick().Add([] { throw std::runtime_error("boom"); }).Release();
    AddButton("Good", root(), {800, 800}, {100, 100}, &clicks);
    UiSystem ui;
    loop.Loop().AddSystem(&ui);
    log::ScopedLogCapture capture;
    ui.InjectPress({200, 200});
    // Both presses are queued before the single frame below, so the throwing listener runs in the
    // same frame as the good one and must not end the delivery.
    ui.InjectPress({800, 800});
    loop.RunFrames(1);
    EXPECT_TRUE(capture.Contains(log::LogType::Exception, "boom"));
    EXPECT_EQ(clicks, 1);
    loop.Loop().RemoveSystem(&ui);
}

}  // namespace
}  // namespace engine::ui
