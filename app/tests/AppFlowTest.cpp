/*
 * Drives the game frame by frame through GameHarness and checks its moves between start-up, menu
 * and gameplay, as well as shutdown at awkward moments. A test starts a harness, usually runs
 * until InMenu holds, then acts through the controller, a button or the overlay and polls again
 * with RunUntil. The current state and the overlay's canvas are polled separately, because a state
 * can be current while the overlay still covers it. The time scale and the browser opener are set
 * through static calls that outlive a harness, so a test that changes one sets it back as its last
 * step.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "GameHarness.h"
#include "application_root/LoadingScreen.h"
#include "application_root_api/MainCanvas.h"
#include "asset_provider/KeyedAssetProvider.h"
#include "bootstrap/BootstrapState.h"
#include "common_ui/LegalPageButtons.h"
#include "component_tracker/ComponentTracker.h"
#include "core/states/CoreGameState.h"
#include "device/DeviceDataProvider.h"
#include "disposable/SceneObjectDisposable.h"
#include "engine/browser/WebBrowser.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"
#include "engine/log/DebugLog.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/testing/DeferredAssetLoads.h"
#include "engine/testing/TempFolder.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "main_menu/MainMenuState.h"
#include "palette/Palette.h"

using apptest::GameHarness;
using namespace game;

namespace {

// Gives null as soon as the controller or its hook is missing, so it can be polled from the first
// frame on. Tests that dereference the result directly do so only after the menu has been reached.
LoadingScreen* Overlay(GameHarness& h) {
    auto* hook = h.Controller() ? h.Controller()->LoadingHook() : nullptr;
    return hook ? hook->Screen() : nullptr;
}

// The state being current is not enough: its screen must exist too, so a wait on this ends with
// buttons that can be looked up.
bool InMenu(GameHarness& h) {
    auto* menu = h.CurrentState<MainMenuState>();
    return menu && menu->Screen();
}

// A missing overlay counts as settled, so this alone already holds before start-up has built
// anything. Callers join it with a check of the state they wait for.
bool Settled(GameHarness& h) {
    auto* overlay = Overlay(h);
    return !overlay || !overlay->IsCanvasEnabled();
}

// The errors and exception reports a capture holds, one a line.
std::string Failures(const engine::log::ScopedLogCapture& capture) {
    std::string out;
    for (const auto& e : capture.Entries()) {
        // Warnings and plain messages are passed over, so an empty result means that no error or
        // exception was logged.
        if (e.type == engine::log::LogType::Error || e.type == engine::log::LogType::Exception) {
            out += e.message + "\n";
        }
    }
    return out;
}

// typeid on the reference gives the concrete class, not IDisposable. A scene object entry also
// carries its object's name, as in "SceneObjectDisposable(MainCanvas)", or "destroyed" once the
// object is gone.
std::string EntryName(const engine::IDisposable& entry) {
    std::string name = engine::ShortName(typeid(entry));
    if (auto* object = dynamic_cast<const SceneObjectDisposable*>(&entry)) {
        name += "(" + (object->Instance() ? object->Instance()->Name() : std::string("destroyed")) + ")";
    }
    return name;
}

}  // namespace

TEST(AppFlow, Hello) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    EXPECT_TRUE(h.Scene().Find("PlayButton"));
}

TEST(AppFlow, BootstrapMovesToTheMenuWithoutTheOverlay) {
    GameHarness h;
    h.Start();
    float maxOpacity = 0;
    ASSERT_TRUE(h.RunUntil([&] {
        // Sampled before the arrival check, so the frame that reaches the menu counts too. The
        // overlay may not exist in the first frames, hence the null test.
        if (auto* o = Overlay(h)) maxOpacity = std::max(maxOpacity, o->Opacity());
        return InMenu(h);
    }));
    EXPECT_EQ(maxOpacity, 0.f);
    EXPECT_FALSE(Overlay(h)->IsCanvasEnabled());
    // The move out of the bootstrap runs with no hook on the state machine; after a later
    // transition the count is 1.
    EXPECT_EQ(h.Controller()->StateMachine()->HookCount(), 0u);
}

TEST(AppFlow, PlayFadesTheOverlayOverRealTimeAndEntersGameplayOnce) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    // The handle is taken while the menu is open, because it is the handle turning false that
    // later proves the screen was destroyed.
    auto menuScreen = h.Scene().Find("MainMenu");
    ASSERT_TRUE(h.Press("PlayButton"));
    // A second press while the overlay covers the screen must not start a second transition.
    h.RunFrames(2);
    // The result is left unchecked: what matters is that no second transition shows in the state
    // and hook count at the end.
    h.Press("PlayButton");

    int framesToOpaque = 0;
    ASSERT_TRUE(h.RunUntil([&] {
        ++framesToOpaque;
        return Overlay(h)->Opacity() >= 1.f;
    }));
    // A fade of 0.3 s at 60 frames a second takes 18 frames. Two frames ran before the counting
    // began, so 16 counted frames give exactly 18, and totals from 15 to 21 pass.
    EXPECT_NEAR(framesToOpaque + 2, 0.3 * 60, 3);
    ASSERT_TRUE(h.RunUntil([&] { return h.CurrentState<CoreGameState>() != nullptr; }));
    ASSERT_TRUE(h.RunUntil([&] { return !Overlay(h)->IsCanvasEnabled(); }));
    EXPECT_FALSE(menuScreen);  // the menu screen was destroyed when the menu was left
    EXPECT_EQ(Overlay(h)->Opacity(), 0.f);
    // Half a second more gives a wrongly queued second transition time to show itself.
    h.RunFrames(30);
    EXPECT_NE(h.CurrentState<CoreGameState>(), nullptr);
    EXPECT_EQ(h.Controller()->StateMachine()->HookCount(), 1u);
}

TEST(AppFlow, TransitionsOutOfAPausedGameStillComplete) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    h.Controller()->MoveToCoreGameplay();
    ASSERT_TRUE(
        h.RunUntil([&] { return h.CurrentState<CoreGameState>() && !Overlay(h)->IsCanvasEnabled(); }));
    // With game time stopped, only a fade that runs on real time can finish. The wait below is
    // capped at 120 frames, so a fade tied to scaled time fails the test instead of hanging it.
    engine::Time::SetTimeScale(0);
    h.Controller()->MoveToMainMenu();
    EXPECT_TRUE(h.RunUntil([&] { return InMenu(h) && !Overlay(h)->IsCanvasEnabled(); }, 120));
    // The scale would otherwise stay at 0 for the next test. Because the check above is an EXPECT
    // and not an ASSERT, this line is reached even when it fails.
    engine::Time::SetTimeScale(1);
}

TEST(AppFlow, MenuShowsTheHighScoreOnlyAboveZero) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    auto text = h.Scene().Find("HighScoreText", true);
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->ActiveSelf());  // score 0: hidden

    // 1 is the smallest score that must be shown. The menu is then left and entered again, so the
    // text is read from a newly built screen, not from the one that was open when the score
    // changed.
    h.Service<DeviceDataProvider>()->SetHighScore(1);
    h.Controller()->MoveToCoreGameplay();
    ASSERT_TRUE(
        h.RunUntil([&] { return h.CurrentState<CoreGameState>() && !Overlay(h)->IsCanvasEnabled(); }));
    h.Controller()->MoveToMainMenu();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    auto shown = h.Scene().Find("HighScoreText");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetComponent<engine::ui::Text>()->GetText(), "Highest score: 1");
}

TEST(AppFlow, EveryLaterTransitionShowsTheOverlayExactlyOnce) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Rounds 0 and 2 go to gameplay and round 1 goes back to the menu, so each round starts in
        // the state the one before it reached.
        const bool toGameplay = round % 2 == 0;
        if (toGameplay) {
            h.Controller()->MoveToCoreGameplay();
        } else {
            h.Controller()->MoveToMainMenu();
        }
        int fadeIns = 0;
        bool wasEnabled = false;
        ASSERT_TRUE(h.RunUntil([&] {
            bool enabled = Overlay(h)->IsCanvasEnabled();
            // Counts changes from off to on, not frames: off, on, on, off gives 1, while off, on,
            // off, on, off gives 2.
            if (enabled && !wasEnabled) ++fadeIns;
            wasEnabled = enabled;
            bool arrived = toGameplay ? h.CurrentState<CoreGameState>() != nullptr : InMenu(h);
            // Requiring a fade-in keeps the wait from ending on a frame where the target is
            // reached but the overlay has not shown yet.
            return arrived && !enabled && fadeIns > 0;
        }));
        EXPECT_EQ(fadeIns, 1);
        EXPECT_EQ(h.Controller()->StateMachine()->HookCount(), 1u);
    }
}

TEST(AppFlow, ControllerDisposesItsSevenEntriesNewestFirstAfterCancelling) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    auto* controller = h.Controller();
    const auto& stack = controller->Disposables();
    ASSERT_EQ(stack.Count(), 7u);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < stack.Count(); ++i) names.push_back(EntryName(*stack.At(i)));
    // The list runs from the oldest entry to the newest, so disposal begins with the state machine
    // at index 6 and ends with the cancellation source at index 0.
    EXPECT_EQ(names, (std::vector<std::string>{"CancellationSourceDisposable", "TimerHandler",
                                               "KeyedAssetProvider", "SceneObjectDisposable(EventSystem)",
                                               "SceneObjectDisposable(MainCanvas)", "LoadingStateMachineHook",
                                               "StateMachine<game::RootStateMachineTrigger>"}));
    auto canvas = h.Scene().Find("MainCanvas");
    auto eventSystem = h.Scene().Find("EventSystem");
    auto token = controller->Token();
    // The token is cancelled before the first entry goes: the state machine still holds the menu.
    bool cancelled = false;
    bool menuStillEntered = false;
    // This callback runs inside Dispose. Finding the menu still in the state machine, the first
    // entry to go, shows that cancelling came before any disposal.
    auto registration = token.Register([&] {
        cancelled = true;
        menuStillEntered = controller->StateMachine()->CurrentState().Instance != nullptr;
    });
    controller->Dispose();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(menuStillEntered);
    EXPECT_EQ(controller->StateMachine()->CurrentState().Instance, nullptr);
    // The cast relies on index 2 being the KeyedAssetProvider, as the list of names above
    // requires; a change of order there must be carried over here.
    EXPECT_TRUE(static_cast<KeyedAssetProvider&>(*stack.At(2)).IsDisposed());
    h.RunFrames(1);
    EXPECT_FALSE(canvas);
    EXPECT_FALSE(eventSystem);
}

TEST(AppFlow, DisposeBeforeTheTemplatesLoadDisposesOnlyTheFirstThree) {
    // Declared before the harness, so it is in force when the first loads start and is destroyed
    // only after the harness.
    engine::testkit::DeferredAssetLoads deferred;
    GameHarness h;
    h.Start();
    h.RunFrames(1);  // the entry point starts; the templates are still loading
    auto* controller = h.Controller();
    ASSERT_NE(controller, nullptr);
    // These are the entries at indexes 0 to 2 in the test above: the cancellation source, the
    // timer handler and the asset provider.
    EXPECT_EQ(controller->Disposables().Count(), 3u);
    controller->Dispose();
    // The deferred loads get five frames to arrive. Start-up must not carry on with them after the
    // cancel, so neither a fourth entry nor a canvas may appear.
    h.RunFrames(5);
    EXPECT_EQ(controller->Disposables().Count(), 3u);
    EXPECT_FALSE(h.Scene().Find("MainCanvas"));
}

TEST(AppFlow, TheOverlayTakesPressesWhileItsCanvasIsOn) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    auto* eventSystem = engine::ui::EventSystem::Current();
    ASSERT_NE(eventSystem, nullptr);
    engine::ui::ScriptedPress play;
    play.objectName = "PlayButton";
    const auto point = h.Ui().Resolve(play);
    ASSERT_TRUE(point);
    EXPECT_TRUE(eventSystem->Press(*point).clicked);  // the first press starts the move
    h.RunFrames(1);
    // After one frame the fade has barely begun, so the press below is blocked because the canvas
    // is on, not because the overlay is opaque.
    ASSERT_TRUE(Overlay(h)->IsCanvasEnabled());
    auto blocked = eventSystem->Press(*point);
    EXPECT_FALSE(blocked.button);
    EXPECT_FALSE(blocked.clicked);
}

TEST(AppFlow, ACancelledFadeStopsWhereItStandsWithCancellation) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    engine::tasks::CancellationTokenSource source;
    bool cancelled = false;
    // A coroutine lambda reads its captures through the lambda object, so `show` has to stay alive
    // as long as the task; a temporary lambda would leave them dangling.
    auto show = [&]() -> engine::tasks::Task<void> {
        try {
            co_await Overlay(h)->Show(source.Token());
        } catch (const engine::tasks::OperationCanceledException&) {
            cancelled = true;
        }
    };
    auto task = show();
    // Six frames are about a third of the 18-frame fade, which puts the opacity strictly between 0
    // and 1.
    h.RunFrames(6);
    source.Cancel();
    // No frame runs after Cancel, so the exception must reach the waiting coroutine within that
    // call.
    EXPECT_TRUE(cancelled);
    const float stoppedAt = Overlay(h)->Opacity();
    EXPECT_GT(stoppedAt, 0.f);
    EXPECT_LT(stoppedAt, 1.f);
    // Longer than a whole fade, so one that was still running would have moved the opacity.
    h.RunFrames(30);
    EXPECT_EQ(Overlay(h)->Opacity(), stoppedAt);
}

// Start-up asks for no frame of its own: the templates come from memory and the device data
// resumes the bootstrap in the frame it was read, so the picture of frame 3 already holds the menu.
TEST(AppFlow, TheMenuIsDrawnByTheThirdFrame) {
    GameHarness h({}, GameHarness::Display::Offscreen);
    engine::testkit::TempFolder folder;
    const std::string path = folder.Path() + "/frame3.png";
    bool written = false;
    // Scheduled before Start so that the display counts from the first frame. The flag stays false
    // if the picture was never taken or could not be written.
    h.DisplaySystem()->ScheduleScreenshot(path, 3, [&](bool ok, const std::string&) { written = ok; });
    h.Start();
    h.RunFrames(3);
    ASSERT_TRUE(written);
    ASSERT_TRUE(InMenu(h));
    engine::ui::ScriptedPress play;
    play.objectName = "PlayButton";
    const auto centre = h.Ui().Resolve(play);
    ASSERT_TRUE(centre);
    const engine::render::FrameImage image = engine::render::ReadPng(path);
    // Either side of the label, inside the button.
    for (float dx : {-100.f, 100.f}) {
        // Interface points count y upwards and image rows count downwards, so y is flipped: in an
        // image of 100 rows, y 0 reads row 99. The tolerance of 0.02 below is about 5 steps of an
        // 8-bit channel.
        const engine::Color pixel =
            image.At(static_cast<int>(centre->x + dx), image.height - 1 - static_cast<int>(centre->y));
        EXPECT_NEAR(pixel.r, palette::Primary.r, 0.02f) << dx;
        EXPECT_NEAR(pixel.g, palette::Primary.g, 0.02f) << dx;
        EXPECT_NEAR(pixel.b, palette::Primary.b, 0.02f) << dx;
    }
}

// Two Play events in one frame (a double click delivered before the overlay covers the button)
// start one move: one run is built, and leaving it brings the scene back to the menu's objects.
TEST(AppFlow, TwoPlayEventsInOneFrameBuildOneRun) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h) && Settled(h); }));
    const std::size_t inMenu = h.RunObjectCount();
    auto* play = h.CurrentState<MainMenuState>()->Screen()->playButton.Get();
    ASSERT_NE(play, nullptr);
    // Invoking the event directly goes round the event system, so the overlay cannot block the
    // second one and the menu itself has to ignore it.
    play->OnClick().Invoke();
    play->OnClick().Invoke();
    ASSERT_TRUE(h.RunUntil([&] { return h.CurrentState<CoreGameState>() && Settled(h); }));
    h.RunFrames(10);
    h.Controller()->MoveToMainMenu();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h) && Settled(h); }));
    h.RunFrames(2);
    // Objects left over from a second run would lift the count above the one taken before Play.
    EXPECT_EQ(h.RunObjectCount(), inMenu);
}

// Shutting down at any frame of start-up, or of the move to a run, ends quietly: no unobserved
// task failure and no error in the log. Loads deferred to the next frame stand for a slower
// start-up, with a device-data read or a load still running at the last frame.
TEST(AppFlow, ShuttingDownMidStartUpIsQuiet) {
    for (bool deferred : {false, true}) {
        for (int frames = 0; frames <= 7; ++frames) {
            SCOPED_TRACE((deferred ? "deferred loads, frames " : "frames ") + std::to_string(frames));
            std::optional<engine::testkit::DeferredAssetLoads> slowLoads;
            if (deferred) slowLoads.emplace();
            // Created before the harness and read after it is destroyed, so errors logged during
            // the teardown itself are caught as well.
            engine::log::ScopedLogCapture capture;
            {
                GameHarness h;
                h.Start();
                h.RunFrames(frames);
            }
            EXPECT_EQ(Failures(capture), "");
        }
    }
    // 18 to 21 lie around the frame where the fade-in becomes opaque (0.3 s at 60 frames a second
    // is 18), 0 to 2 at its very start, and 30 and 45 well after it.
    for (int frames : {0, 1, 2, 10, 18, 19, 20, 21, 30, 45}) {
        SCOPED_TRACE("frames after Play " + std::to_string(frames));
        engine::log::ScopedLogCapture capture;
        {
            GameHarness h;
            h.Start();
            ASSERT_TRUE(h.RunUntil([&] { return InMenu(h) && Settled(h); }));
            h.Controller()->MoveToCoreGameplay();
            h.RunFrames(frames);
        }
        EXPECT_EQ(Failures(capture), "");
    }
}

// The menu's legal links as the "MainMenu" template places them: a hidden menu leaves no handler
// on their buttons, and showing it again arms each once.
TEST(AppFlow, TheMenusLegalLinksDisarmWhileTheMenuIsHidden) {
    // Records each address and reports success, so no real browser is opened.
    struct RecordingOpener : engine::browser::IWebPageOpener {
        std::vector<std::string> opened;
        bool Open(const std::string& url) override {
            opened.push_back(url);
            return true;
        }
    };
    auto opener = std::make_shared<RecordingOpener>();
    auto previous = engine::browser::WebBrowser::SetOpener(opener);
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h) && Settled(h); }));
    auto menu = h.Scene().Find("MainMenu");
    ASSERT_TRUE(menu);
    for (const char* name : {"PrivacyPolicyButton", "TermsOfServiceButton"}) {
        SCOPED_TRACE(name);
        opener->opened.clear();
        auto button = h.Scene().Find(name)->GetComponent<engine::ui::Button>();
        ASSERT_TRUE(button);
        // A handler that was added on every show and never removed would stand at four after three
        // rounds, and the single press below would then open four pages.
        for (int i = 0; i < 3; ++i) {
            menu->SetActive(false);
            button->OnClick().Invoke();  // what a hidden button never raises: nothing may answer
            menu->SetActive(true);
        }
        EXPECT_TRUE(opener->opened.empty());
        ASSERT_TRUE(h.Press(name));
        h.RunFrames(1);
        const std::string expected = std::string(name) == "PrivacyPolicyButton"
                                         ? PrivacyPolicyButton::PrivacyPolicyURL
                                         : TermsOfServiceButton::TermsOfServiceURL;
        // Comparing the whole list checks both the address and that it was opened just once.
        EXPECT_EQ(opener->opened, std::vector<std::string>{expected});
    }
    engine::browser::WebBrowser::SetOpener(previous);
}
