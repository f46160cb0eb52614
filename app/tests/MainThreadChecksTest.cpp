// The game's main-thread-only entries check their thread in debug builds: while the game runs, a
// call from another thread stops the program with the entry's name instead of racing the frame loop.
// Each case boots the whole game, starts a run and reaches the entry the way the game's own code
// does: through the run's context, the root controller or the root context.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "GameHarness.h"
#include "RunFlow.h"
#include "application_root_api/MainCanvas.h"
#include "component_tracker/ComponentTracker.h"
#include "config/IConfigService.h"
#include "core/audio/AudioManager.h"
#include "core/camera/CameraShake.h"
#include "core/camera/CoreGameplayCamera.h"
#include "core/context/CoreGameplayContext.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/balls/PachinkoBallSpawner.h"
#include "core/level/characters/Hero.h"
#include "core/popups/PopupManager.h"
#include "core/services/currency/CurrencyService.h"
#include "core/services/enemies/EnemiesService.h"
#include "core/services/experience/ExperienceService.h"
#include "core/services/perks/PerksService.h"
#include "device/DeviceDataProvider.h"
#include "engine/core/MainThread.h"
#include "engine/platform/FaultInjectingFileSystem.h"
#include "timer/TimerHandler.h"

using apptest::GameHarness;
using apptest::StartRun;
using namespace game;

namespace {

// One entry: `reach` finds its object on the main thread, as the game does, and returns the call
// that is then made from another thread.
struct OffThreadCall {
    const char* name;      // the case's name
    const char* function;  // the entry named in the message
    std::function<std::function<void()>(GameHarness&, const CoreGameplayContext&)> reach;
};

void PrintTo(const OffThreadCall& entry, std::ostream* out) {
    *out << entry.name;
}

// Representative entries of the run's services, level, interface, camera and configuration, and of
// the root's device data, timers, component tracker and controller.
const OffThreadCall kCalls[] = {
    {"Currency", "ChangeCurrencyAmount",
     [](GameHarness&, const CoreGameplayContext& run) {
         return [service = run.CurrencyService()] { service->ChangeCurrencyAmount(Currency::Coins, 1); };
     }},
    {"Experience", "ExperienceEarned",
     [](GameHarness&, const CoreGameplayContext& run) {
         return [service = run.ExperienceService()] { service->ExperienceEarned(1); };
     }},
    {"EnemiesQuery", "EnemiesInCombat",
     [](GameHarness&, const CoreGameplayContext& run) {
         return [service = run.EnemiesService()] { service->EnemiesInCombat(); };
     }},
    {"Perks", "PerkSelected",
     [](GameHarness&, const CoreGameplayContext& run) {
         return [service = run.PerksService()] { service->PerkSelected("none"); };
     }},
    {"ConfigurationLookup", "GetPerkSettings",
     [](GameHarness&, const CoreGameplayContext& run) {
         return [data = run.ConfigService()->ConfigData()] { data->GetPerkSettings("none"); };
     }},
    {"BallSpawner", "TrySpawn",
     [](GameHarness&, const CoreGameplayContext& run) {
         return [spawner = run.CoreGameplayLevel()->PachinkoBallSpawner().Get()] {
             spawner->TrySpawn(true, {0, 0, 0});
         };
     }},
    {"Hero", "Damage",
     [](GameHarness&, const CoreGameplayContext& run) {
         return [hero = run.CoreGameplayLevel()->Hero().Get()] { hero->Damage(1); };
     }},
    {"Popups", "SetPopupRequest",
     [](GameHarness&, const CoreGameplayContext& run) {
         return [popups = run.PopupManager().Get()] {
             popups->SetPopupRequest(PopupRequest(PopupType::Settings, true));
         };
     }},
    {"Camera", "ShakeCamera",
     [](GameHarness&, const CoreGameplayContext& run) {
         return [shake = run.CoreGameplayCamera()->CameraShake()] { shake->ShakeCamera(0.1f, 0.1f, 1); };
     }},
    {"Audio", "Instance",
     [](GameHarness&, const CoreGameplayContext&) { return [] { AudioManager::Instance(); }; }},
    {"DeviceData", "RequestSave",
     [](GameHarness&, const CoreGameplayContext& run) {
         return [device = run.DeviceDataProvider()] { device->RequestSave(); };
     }},
    {"Timers", "AddTimer",
     [](GameHarness& h, const CoreGameplayContext&) {
         return [timers = h.Service<TimerHandler>()] { timers->AddTimer(TimerInfo(1, [](float) {})); };
     }},
    {"ComponentTracker", "Get",
     [](GameHarness& h, const CoreGameplayContext&) {
         return [tracker = h.Service<ComponentTracker>()] { tracker->Get<MainCanvas>(); };
     }},
    {"RootController", "MoveToMainMenu",
     [](GameHarness& h, const CoreGameplayContext&) {
         return [controller = h.Controller()] { controller->MoveToMainMenu(); };
     }},
};

class MainThreadChecksDeathTest : public ::testing::TestWithParam<OffThreadCall> {};

}  // namespace

TEST(MainThreadChecks, Hello) {
    GameHarness h;
    const CoreGameplayContext* run = StartRun(h);
    ASSERT_NE(run, nullptr);
    // On the frame loop's thread the entries run as ever; any other thread is not the main one.
    run->CurrencyService()->ChangeCurrencyAmount(Currency::Coins, 5);
    bool otherIsMain = true;
    std::thread([&] { otherIsMain = engine::MainThread::IsCurrent(); }).join();
    EXPECT_FALSE(otherIsMain);
    EXPECT_TRUE(engine::MainThread::IsCurrent());
}

TEST_P(MainThreadChecksDeathTest, ACallFromAnotherThreadStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is compiled only into debug builds";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const OffThreadCall& entry = GetParam();
    EXPECT_DEATH(
        {
            // Its files in memory: the dying process removes no folder it made.
            GameHarness h("/data", GameHarness::Display::None,
                          std::make_shared<engine::platform::FaultInjectingFileSystem>());
            const CoreGameplayContext* run = StartRun(h);
            if (!run) {
                std::fprintf(stderr, "the run was not reached\n");
                std::exit(0);  // not a death: the case fails
            }
            std::thread(entry.reach(h, *run)).join();
        },
        std::string(entry.function) + " may be called only on the main thread");
#endif
}

INSTANTIATE_TEST_SUITE_P(GameEntries, MainThreadChecksDeathTest, ::testing::ValuesIn(kCalls),
                         [](const ::testing::TestParamInfo<OffThreadCall>& info) { return info.param.name; });
