// Runs of the whole game from the main menu, headless on the fixed-step clock: balls that fall into
// a bucket level up the hero's equipment, which kills enemies for coins and experience and clears
// the first wave; and a hero without weapons is killed by the first wave, which requests the lose
// popup once. The configuration variant is fixed to "A" (hero health 100).
#include <gtest/gtest.h>

#include <set>

#include "GameHarness.h"
#include "core/context/CoreGameplayContext.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/characters/CharacterHealthDisplay.h"
#include "core/level/characters/HeroEquipment.h"
#include "core/popups/PopupManager.h"
#include "core/services/currency/CurrencyService.h"
#include "core/services/enemies/EnemiesService.h"
#include "core/services/experience/ExperienceService.h"
#include "core/services/waves/WavesService.h"
#include "core/states/CoreGameState.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game_configuration/api/OfflineVariantSelector.h"
#include "main_menu/MainMenuState.h"

using apptest::GameHarness;
using namespace game;

namespace {

constexpr int kFramesPerSecond = 60;

const CoreGameplayContext* Run(GameHarness& h) {
    auto* state = h.CurrentState<CoreGameState>();
    auto* controller = state ? state->Controller() : nullptr;
    return controller ? controller->CoreGameplayContext().get() : nullptr;
}

// Starts the game with variant "A" and presses Play; the run, once it is built.
const CoreGameplayContext* Play(GameHarness& h) {
    engine::prefs::StoredPreferences::Instance().SetString(
        qmodules::game_configuration::OfflineVariantSelector::VARIANT_KEY, "A");
    h.Start();
    if (!h.RunUntil([&] { return h.CurrentState<MainMenuState>() && h.Press("PlayButton"); })) return nullptr;
    h.RunUntil([&] { return Run(h) != nullptr; });
    h.RunFrames(30);  // the loading overlay fades out
    return Run(h);
}

// A perk choice pauses the run; these runs are about the fight, so they take no perk.
void SkipPerkChoice(const CoreGameplayContext& run) {
    auto* popups = run.PopupManager().Get();
    if (!popups || !popups->IsShown(PopupType::Perks)) return;
    popups->SetPopupRequest(PopupRequest(PopupType::Perks, false));
    engine::Time::SetTimeScale(1);
}

HeroEquipment* WeaponOf(Hero& hero, config::EquipmentType type) {
    for (const auto& w : hero._heroEquipments) {
        if (w && w->_equipmentType == type) return w.Get();
    }
    return nullptr;
}

}  // namespace

TEST(CombatRun, BallsInABucketLevelUpAWeaponThatKillsForCoinsAndExperienceAndTheWaveAdvances) {
    GameHarness h;
    const CoreGameplayContext* run = Play(h);
    ASSERT_NE(run, nullptr);
    CoreGameplayLevel& level = *run->CoreGameplayLevel();
    Hero& hero = *level.Hero();
    EXPECT_EQ(hero.Health()->MaxHealth(), 100);  // the configuration's heroHealth
    HeroEquipment* wand = WeaponOf(hero, config::EquipmentType::MagicWand);
    ASSERT_NE(wand, nullptr);
    ASSERT_FALSE(wand->EquipmentUnlocked());

    // Balls dropped straight into the wand's bucket.
    PachinkoEquipment* bucket = nullptr;
    for (const auto& b : level._pachinkoEquipmentController->_equipments) {
        if (b->EquipmentType() == config::EquipmentType::MagicWand) bucket = b.Get();
    }
    ASSERT_NE(bucket, nullptr);
    const engine::Vec3 above = bucket->GetTransform().Position() + engine::Vec3{0, 0.6f, 0};
    for (int ball = 0; ball < 12 && !wand->EquipmentUnlocked(); ++ball) {
        level.PachinkoBallSpawner()->TrySpawn(false, above);
        h.RunFrames(20);
    }
    ASSERT_TRUE(wand->EquipmentUnlocked()) << "the wand's bucket never levelled it up";

    const std::int64_t coins = run->CurrencyService()->GetCurrencyAmount(Currency::Coins);
    int experienceGains = 0;
    auto xp = run->ExperienceService()->ExperienceChanged.Add([&](int) { ++experienceGains; });
    // The javelin (unlocked from the start) reaches lanes 0 and 1 only: a kill on lane 2 is the wand's.
    std::set<int> killLanes;
    auto kills = run->EnemiesService()->EnemyDead.Add(
        [&](const std::shared_ptr<IEnemy>& e) { killLanes.insert(e->WorldSpawnPos()); });
    bool wandFired = false;
    const bool cleared = h.RunUntil(
        [&] {
            SkipPerkChoice(*run);
            wandFired = wandFired || wand->ActiveBulletCount() > 0;
            return run->WavesService()->CurrentWaveData()->WaveNumber >= 1 && killLanes.count(2);
        },
        90 * kFramesPerSecond);
    EXPECT_TRUE(cleared) << "the first wave was not cleared";
    EXPECT_TRUE(wandFired);
    EXPECT_TRUE(killLanes.count(2)) << "the wand killed nothing";
    EXPECT_GT(run->CurrencyService()->GetCurrencyAmount(Currency::Coins), coins);
    EXPECT_GT(experienceGains, 0);
    EXPECT_FALSE(hero.Dead());
}

TEST(CombatRun, EnemiesKillAnUnarmedHeroAndTheLossIsRequestedOnce) {
    GameHarness h;
    const CoreGameplayContext* run = Play(h);
    ASSERT_NE(run, nullptr);
    Hero& hero = *run->CoreGameplayLevel()->Hero();
    for (const auto& weapon : hero._heroEquipments) weapon->Owner().SetActive(false);

    ASSERT_TRUE(h.RunUntil([&] { return hero.Dead(); }, 120 * kFramesPerSecond));
    EXPECT_EQ(hero.LoseRequests(), 1);
    EXPECT_EQ(hero._characterHealthDisplay->HealthText(), "0");
    auto* popups = run->PopupManager().Get();
    ASSERT_NE(popups, nullptr);
    EXPECT_TRUE(popups->IsShown(PopupType::Lose));
    engine::Time::SetTimeScale(1);  // whatever the lose popup paused, the enemies keep striking
    h.RunFrames(5 * kFramesPerSecond);
    EXPECT_EQ(hero.LoseRequests(), 1);
    EXPECT_FALSE(run->EnemiesService()->EnemiesInCombat().empty());  // nobody killed them
}
