/*
 * Drives the game through GameHarness from the main menu into a run and back, checking what a run
 * creates, what leaving it destroys, and which buttons a script can press. Every test starts a
 * harness of its own and waits with RunUntil for a condition; an ASSERT on that wait ends the test
 * before it touches a state that never came. PlayAndWait enters a run and hands back its context,
 * or null, and LeaveAndWait goes back to the menu.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "GameHarness.h"
#include "Options.h"
#include "RunFlow.h"
#include "application_root/LoadingScreen.h"
#include "application_root_api/MainCanvas.h"
#include "component_tracker/ComponentTracker.h"
#include "core/audio/AudioManager.h"
#include "core/camera/CoreGameplayCamera.h"
#include "core/context/CoreGameplayContext.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/states/CoreGameState.h"
#include "core/ui/CoreGameplayUIContainer.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "main_menu/MainMenuState.h"

using apptest::GameHarness;
using namespace game;

namespace {

using apptest::InMenu;
using apptest::PlayAndWait;
using apptest::Run;
using apptest::Settled;

// Raises the UI container's own event instead of pressing a button, then runs frames until the
// menu is up and settled. `run` is read only before those frames, so a caller that wants to
// inspect the run's objects afterwards must copy their handles first.
bool LeaveAndWait(GameHarness& h, const CoreGameplayContext& run) {
    run.CoreGameplayUIContainer()->InvokeGoToMainMenu();
    return h.RunUntil([&] { return InMenu(h) && Settled(h); });
}

}  // namespace

TEST(CoreGameFlow, Hello) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    const CoreGameplayContext* run = PlayAndWait(h);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->CoreGameplayLevel());
    EXPECT_TRUE(run->CoreGameplayCamera());
    auto canvas = h.Service<ComponentTracker>()->Get<MainCanvas>();
    EXPECT_EQ(run->CoreGameplayUIContainer()->Owner().Parent(), canvas->MainParent());
}

TEST(CoreGameFlow, LeavingARunDestroysWhatItMadeAndASecondRunStartsCleanly) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h) && Settled(h); }));
    // The baseline is counted only once the game has settled; objects still arriving would upset
    // the exact comparisons below.
    const std::size_t inMenu = h.RunObjectCount();

    const CoreGameplayContext* first = PlayAndWait(h);
    ASSERT_NE(first, nullptr);
    const std::size_t inRun = h.RunObjectCount();
    EXPECT_GT(inRun, inMenu);
    // Copied while the run is alive: these handles turn false once their objects are destroyed,
    // which is what the checks after leaving rely on.
    auto level = first->CoreGameplayLevel();
    auto camera = first->CoreGameplayCamera();
    auto ui = first->CoreGameplayUIContainer();
    auto token = first->CancellationToken();

    engine::Time::SetTimeScale(0);  // as a pausing popup would leave it
    ASSERT_TRUE(LeaveAndWait(h, *first));
    // Leaving has to restore the scale itself, or the next run would start frozen.
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_FALSE(level);
    EXPECT_FALSE(camera);
    EXPECT_FALSE(ui);
    h.RunFrames(2);
    EXPECT_EQ(h.RunObjectCount(), inMenu);

    const CoreGameplayContext* second = PlayAndWait(h);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->CoreGameplayLevel());
    EXPECT_FALSE(second->CoreGameplayLevel() == level);
    // An equal count means the first run left nothing behind and the second lacks nothing.
    EXPECT_EQ(h.RunObjectCount(), inRun);
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    h.RunFrames(30);  // the run goes on, unpaused
    EXPECT_TRUE(second->CoreGameplayLevel());

    ASSERT_TRUE(LeaveAndWait(h, *second));
    h.RunFrames(2);
    EXPECT_EQ(h.RunObjectCount(), inMenu);
}

TEST(CoreGameFlow, ASecondGoToMainMenuReachesNoHandler) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h) && Settled(h); }));
    const CoreGameplayContext* run = PlayAndWait(h);
    ASSERT_NE(run, nullptr);
    auto ui = run->CoreGameplayUIContainer();
    ui->InvokeGoToMainMenu();
    // The first call has already emptied the event, and no frame has run since, so `ui` can still
    // be called.
    EXPECT_TRUE(ui->GoToMainMenu.Empty());
    ui->InvokeGoToMainMenu();  // a second press of restart
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h) && Settled(h); }));
    h.RunFrames(30);
    EXPECT_TRUE(InMenu(h));
}

TEST(CoreGameFlow, EveryObjectHelpOffersToScriptsIsInTheGame) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h) && Settled(h); }));
    const std::vector<std::string> menu = {"PlayButton", "PrivacyPolicyButton", "TermsOfServiceButton"};
    const std::vector<std::string> hud = {"LaunchBallButton", "SettingsButton"};
    engine::ui::ScriptedPress press;
    for (const std::string& name : menu) {
        press.objectName = name;
        EXPECT_TRUE(h.Ui().Resolve(press)) << name;
    }
    ASSERT_NE(PlayAndWait(h), nullptr);
    for (const std::string& name : hud) {
        press.objectName = name;
        EXPECT_TRUE(h.Ui().Resolve(press)) << name;
    }
    // The popups' buttons are there too, hidden until their popup opens.
    for (const std::string& name : app::PressableObjectNames()) {
        // The menu has been left for the run by now, so its buttons are not looked for.
        if (std::find(menu.begin(), menu.end(), name) != menu.end()) continue;
        EXPECT_TRUE(h.Scene().Find(name, true)) << name;
    }
}
