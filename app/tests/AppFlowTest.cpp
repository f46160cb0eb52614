#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "GameHarness.h"
#include "application_root/LoadingScreen.h"
#include "application_root/MainCanvas.h"
#include "bootstrap/BootstrapState.h"
#include "component_tracker/ComponentTracker.h"
#include "core/states/CoreGameState.h"
#include "device/DeviceDataProvider.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"
#include "engine/testing/DeferredAssetLoads.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "main_menu/MainMenuState.h"

using apptest::GameHarness;
using namespace game;

namespace {

LoadingScreen* Overlay(GameHarness& h) {
    auto* hook = h.Controller() ? h.Controller()->LoadingHook() : nullptr;
    return hook ? hook->Screen() : nullptr;
}

bool InMenu(GameHarness& h) {
    auto* menu = h.CurrentState<MainMenuState>();
    return menu && menu->Screen();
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
        if (auto* o = Overlay(h)) maxOpacity = std::max(maxOpacity, o->Opacity());
        return InMenu(h);
    }));
    EXPECT_EQ(maxOpacity, 0.f);
    EXPECT_FALSE(Overlay(h)->IsCanvasEnabled());
    EXPECT_EQ(h.Controller()->StateMachine()->HookCount(), 0u);
}

TEST(AppFlow, PlayFadesTheOverlayOverRealTimeAndEntersGameplayOnce) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    auto menuScreen = h.Scene().Find("MainMenu");
    ASSERT_TRUE(h.Press("PlayButton"));
    // A second press while the overlay covers the screen must not start a second transition.
    h.RunFrames(2);
    h.Press("PlayButton");

    int framesToOpaque = 0;
    ASSERT_TRUE(h.RunUntil([&] {
        ++framesToOpaque;
        return Overlay(h)->Opacity() >= 1.f;
    }));
    EXPECT_NEAR(framesToOpaque + 2, 0.3 * 60, 3);
    ASSERT_TRUE(h.RunUntil([&] { return h.CurrentState<CoreGameState>() != nullptr; }));
    ASSERT_TRUE(h.RunUntil([&] { return !Overlay(h)->IsCanvasEnabled(); }));
    EXPECT_FALSE(menuScreen);  // the menu screen was destroyed when the menu was left
    EXPECT_EQ(Overlay(h)->Opacity(), 0.f);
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
    engine::Time::SetTimeScale(0);
    h.Controller()->MoveToMainMenu();
    EXPECT_TRUE(h.RunUntil([&] { return InMenu(h) && !Overlay(h)->IsCanvasEnabled(); }, 120));
    engine::Time::SetTimeScale(1);
}

TEST(AppFlow, MenuShowsTheHighScoreOnlyAboveZero) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    auto text = h.Scene().Find("HighScoreText", true);
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->ActiveSelf());  // score 0: hidden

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
            if (enabled && !wasEnabled) ++fadeIns;
            wasEnabled = enabled;
            bool arrived = toGameplay ? h.CurrentState<CoreGameState>() != nullptr : InMenu(h);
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
    for (std::size_t i = 0; i < stack.Count(); ++i) names.push_back(engine::ShortName(typeid(*stack.At(i))));
    EXPECT_EQ(names, (std::vector<std::string>{"CancellationSourceDisposable", "TimerHandler",
                                               "KeyedAssetProvider", "SceneObjectDisposable",
                                               "SceneObjectDisposable", "LoadingStateMachineHook",
                                               "StateMachine<game::RootStateMachineTrigger>"}));
    auto canvas = h.Scene().Find("MainCanvas");
    auto eventSystem = h.Scene().Find("EventSystem");
    auto token = controller->Token();
    controller->Dispose();
    EXPECT_TRUE(token.IsCancellationRequested());
    EXPECT_EQ(controller->StateMachine()->CurrentState().Instance, nullptr);
    h.RunFrames(1);
    EXPECT_FALSE(canvas);
    EXPECT_FALSE(eventSystem);
}

TEST(AppFlow, DisposeBeforeTheTemplatesLoadDisposesOnlyTheFirstThree) {
    engine::testkit::DeferredAssetLoads deferred;
    GameHarness h;
    h.Start();
    h.RunFrames(1);  // the entry point starts; the templates are still loading
    auto* controller = h.Controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Disposables().Count(), 3u);
    controller->Dispose();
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
    auto show = [&]() -> engine::tasks::Task<void> {
        try {
            co_await Overlay(h)->Show(source.Token());
        } catch (const engine::tasks::OperationCanceledException&) {
            cancelled = true;
        }
    };
    auto task = show();
    h.RunFrames(6);
    source.Cancel();
    EXPECT_TRUE(cancelled);
    const float stoppedAt = Overlay(h)->Opacity();
    EXPECT_GT(stoppedAt, 0.f);
    EXPECT_LT(stoppedAt, 1.f);
    h.RunFrames(30);
    EXPECT_EQ(Overlay(h)->Opacity(), stoppedAt);
}
