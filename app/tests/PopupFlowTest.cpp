// The popups in the whole game: the run's services request them through the interface's popup
// manager from the start, the stored sound switch holds from launch, and a run that cannot be built
// returns to the main menu instead of leaving the loading overlay up.
#include <gtest/gtest.h>

#include <string>

#include "GameHarness.h"
#include "RunFlow.h"
#include "application_root/LoadingScreen.h"
#include "core/audio/AudioManager.h"
#include "core/context/CoreGameplayContext.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/popups/PopupManager.h"
#include "core/services/experience/ExperienceService.h"
#include "core/services/waves/WavesService.h"
#include "core/states/CoreGameState.h"
#include "core/states/CoreGameplayController.h"
#include "core/ui/SettingsPopup.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/EmbeddedFiles.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"
#include "main_menu/MainMenuState.h"

using apptest::GameHarness;
using namespace game;

namespace {

// The setup asset the run loads: the shipped one, or one naming a level template that does not
// exist while a test breaks it.
bool gBrokenSetup = false;
const bool kSetupOverride = [] {
    engine::assets::AssetSystem::Instance().RegisterLoader(
        CoreGameplayController::CoreGameplaySetupScriptableKey, [] {
            auto file = nlohmann::json::parse(
                std::string(*engine::assets::EmbeddedFiles::Find("settings/GameplaySetupScriptable.json")));
            if (gBrokenSetup)
                file["gameplayTemplates"] = {{"gameplayTemplates", {{"coreGameplayLevel", "NoSuchLevel"}}}};
            return engine::assets::SettingsRegistry::Instance().Create(file);
        });
    return true;
}();

using apptest::InMenu;
using apptest::Run;
using apptest::Settled;
using apptest::StartRun;

}  // namespace

TEST(PopupFlow, Hello) {
    GameHarness h;
    const CoreGameplayContext* run = StartRun(h);
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->PopupManager());
    EXPECT_TRUE(h.Press("SettingsButton"));
    h.RunFrames(1);
    EXPECT_TRUE(run->PopupManager()->IsShown(PopupType::Settings));
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
}

TEST(PopupFlow, TheRunsServicesRequestTheirPopupsFromTheStart) {
    GameHarness h;
    const CoreGameplayContext* run = StartRun(h);
    ASSERT_NE(run, nullptr);
    auto& popups = *run->PopupManager();
    // One kill's effects in the enemies service's order: the experience that reaches a level, then
    // the count that clears the last wave.
    auto& experience = *run->ExperienceService();
    experience.ExperienceEarned(static_cast<int>(experience.GetNextLevelXpNeeded()));
    EXPECT_TRUE(popups.IsShown(PopupType::Perks));
    auto& waves = *run->WavesService();
    for (int guard = 0; guard < 20 && !popups.IsShown(PopupType::Win); ++guard)
        waves.UpdateWaveFinished(static_cast<int>(waves.CurrentWaveData()->WaveEnemiesData.size()));
    EXPECT_TRUE(popups.IsShown(PopupType::Win));
    EXPECT_TRUE(popups.IsShown(PopupType::Perks));
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);

    // The perk choice lies over the win popup: a press on the next button reaches only the choice.
    ASSERT_TRUE(h.Press("NextLevelButton"));
    h.RunFrames(3);
    EXPECT_TRUE(popups.IsShown(PopupType::Perks));
    EXPECT_NE(h.CurrentState<CoreGameState>(), nullptr);
    ASSERT_TRUE(h.Press("SelectButton1"));
    h.RunFrames(1);
    EXPECT_FALSE(popups.IsShown(PopupType::Perks));
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);  // the win popup does not pause
    ASSERT_TRUE(h.Press("NextLevelButton"));
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h) && Settled(h); }));
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
}

TEST(PopupFlow, ASecondLevelUpInTheSameFrameIsNotLost) {
    GameHarness h;
    const CoreGameplayContext* run = StartRun(h);
    ASSERT_NE(run, nullptr);
    auto& experience = *run->ExperienceService();
    for (int i = 0; i < 2; ++i)
        experience.ExperienceEarned(static_cast<int>(experience.GetNextLevelXpNeeded()));
    auto& popups = *run->PopupManager();
    for (int choice = 0; choice < 2; ++choice) {
        SCOPED_TRACE(choice);
        ASSERT_TRUE(popups.IsShown(PopupType::Perks));
        h.RunFrames(3);  // the cards' icons arrive
        ASSERT_TRUE(h.Press("SelectButton1"));
        h.RunFrames(1);
    }
    EXPECT_FALSE(popups.IsShown(PopupType::Perks));
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
}

TEST(PopupFlow, StoredSoundOffHoldsFromLaunch) {
    engine::audio::AudioListener::SetVolume(1);
    engine::testkit::TempFolder data;
    {
        GameHarness first(data.Path());
        engine::prefs::StoredPreferences::Instance().SetInt(SettingsPopup::GameVolume, 0);
        engine::prefs::StoredPreferences::Instance().Save();
    }
    engine::audio::AudioListener::SetVolume(1);
    GameHarness h(data.Path());
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    EXPECT_EQ(engine::audio::AudioListener::Volume(), 0.f);
    engine::audio::AudioListener::SetVolume(1);
}

TEST(PopupFlow, ARunThatCannotBeBuiltReturnsToTheMenu) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h) && Settled(h); }));
    const std::size_t inMenu = h.RunObjectCount();
    engine::log::ScopedLogCapture log;
    gBrokenSetup = true;
    ASSERT_TRUE(h.Press("PlayButton"));
    const bool left = h.RunUntil([&] { return h.CurrentState<CoreGameState>() != nullptr; });
    const bool back = h.RunUntil([&] { return InMenu(h) && Settled(h); });
    gBrokenSetup = false;
    ASSERT_TRUE(left);
    ASSERT_TRUE(back);
    EXPECT_TRUE(log.Contains(engine::log::LogType::Error, "NoSuchLevel"));
    h.RunFrames(2);
    EXPECT_EQ(h.RunObjectCount(), inMenu);  // what the failed run made is gone
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);

    // The next run builds and plays.
    const CoreGameplayContext* run = apptest::PlayAndWait(h);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->CoreGameplayLevel());
}
