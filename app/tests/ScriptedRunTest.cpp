// The game played from an --input script, as `peghero --input FILE` plays it: the presses go through
// the interface's normal routing by object name, frame by frame. The runs to the win and lose popups
// must end: a run that never reaches its popup fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GameHarness.h"
#include "RunFlow.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/popups/PopupManager.h"
#include "core/services/currency/CurrencyService.h"
#include "core/ui/SettingsPopup.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"
#include "engine/ui/InputScript.h"

using apptest::GameHarness;
using namespace game;

namespace {

engine::ui::InputScript Script(const std::string& name) {
    const char* source = std::getenv("PEGHERO_SOURCE_DIR");
    return engine::ui::InputScript::Load(std::string(source ? source : ".") + "/app/tests/scripts/" + name);
}

}  // namespace

TEST(ScriptedRun, SettingsDuringARun) {
    engine::audio::AudioListener::SetVolume(1);
    GameHarness h;
    h.Ui().SetInputScript(Script("settings-run.txt"));
    h.Start();
    const CoreGameplayContext* run = nullptr;
    ASSERT_TRUE(h.RunUntil([&] { return (run = apptest::Run(h)) != nullptr; }, 200));
    const auto coins = run->CurrencyService()->GetCurrencyAmount(Currency::Coins);
    ASSERT_TRUE(h.RunUntil([&] { return engine::Time::FrameCount() >= 222; }, 300));
    EXPECT_TRUE(run->PopupManager()->IsShown(PopupType::Settings));
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    EXPECT_EQ(engine::audio::AudioListener::Volume(), 0.f);

    ASSERT_TRUE(h.RunUntil([&] { return engine::Time::FrameCount() >= 290; }, 100));
    EXPECT_FALSE(run->PopupManager()->IsShown(PopupType::Settings));
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_EQ(engine::prefs::StoredPreferences::Instance().GetInt(SettingsPopup::GameVolume, -1), 0);
    EXPECT_EQ(run->CoreGameplayLevel()->ShownPachinkoLevel(), 2);
    EXPECT_EQ(run->CurrencyService()->GetCurrencyAmount(Currency::Coins),
              coins - 1);  // the ball after closing
    engine::audio::AudioListener::SetVolume(1);
}

namespace {

// Plays `script` (generated beside the tests) until its run ends with `popup`, back through the
// popup's button to the menu, and into a second run, which must hold as many objects as the first.
void PlayToTheEndAndAgain(const std::string& script, PopupType popup) {
    GameHarness h;
    engine::log::ScopedLogCapture quiet;  // presses before their popup opens are skipped, with a warning
    h.Ui().SetInputScript(engine::ui::InputScript::Load(std::string(SCRIPTS_DIR) + "/" + script));
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return apptest::Run(h) && apptest::Settled(h); }, 300));
    const std::size_t firstRun = h.RunObjectCount();
    const bool ended = h.RunUntil(
        [&] {
            const auto* run = apptest::Run(h);
            return run && run->PopupManager() && run->PopupManager()->IsShown(popup);
        },
        RUN_FRAMES);
    ASSERT_TRUE(ended) << "the run did not end within " << RUN_FRAMES << " frames";
    ASSERT_TRUE(h.RunUntil([&] { return apptest::InMenu(h) && apptest::Settled(h); }, 300));
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    ASSERT_TRUE(h.RunUntil([&] { return apptest::Run(h) && apptest::Settled(h); }, 300));
    EXPECT_EQ(h.RunObjectCount(), firstRun);
}

}  // namespace

TEST(ScriptedRun, ToTheWinPopupAndASecondRun) {
    PlayToTheEndAndAgain("win-run.txt", PopupType::Win);
}

TEST(ScriptedRun, ToTheLosePopupAndASecondRun) {
    PlayToTheEndAndAgain("lose-run.txt", PopupType::Lose);
}
