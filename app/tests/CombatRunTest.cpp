// Runs of the whole game from the main menu, headless on the fixed-step clock: balls that fall into
// a bucket level up the hero's equipment, which kills enemies for coins and experience and clears
// the first wave; a hero with every weapon at its last level fights all the waves on screen; and a
// hero without weapons is killed by the first wave, which requests the lose popup once. The
// configuration variant is fixed to "A" (hero health 100). The runs drawn offscreen keep their
// frames in the test's build folder: run-last-wave-banner.png (the banner as the last wave starts),
// run-last-wave-banner-held.png (0.8 s later), run-last-wave-3s.png (3 s later),
// run-levelled-fight.png, run-boss-fight.png, run-win.png and run-defeat.png (the lose popup over
// the fallen hero).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "DrawnBounds.h"
#include "GameHarness.h"
#include "core/camera/CoreGameplayCamera.h"
#include "core/context/CoreGameplayContext.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/characters/CharacterHealthDisplay.h"
#include "core/level/characters/Enemy.h"
#include "core/level/characters/HeroEquipment.h"
#include "core/popups/PopupManager.h"
#include "core/services/currency/CurrencyService.h"
#include "core/services/enemies/EnemiesService.h"
#include "core/services/experience/ExperienceService.h"
#include "core/services/hero/HeroService.h"
#include "core/services/waves/WavesService.h"
#include "core/states/CoreGameState.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game_configuration/api/OfflineVariantSelector.h"
#include "main_menu/MainMenuState.h"

using apptest::GameHarness;
using namespace game;

#ifndef APP_TEST_ARTIFACT_DIR
#define APP_TEST_ARTIFACT_DIR "."
#endif

namespace {

constexpr int kFramesPerSecond = 60;
constexpr float kFrameAspect = 450.0f / 975.0f;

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

// The frame the offscreen display draws now, kept in the test's build folder.
void Shoot(GameHarness& h, const std::string& name) {
    auto image = h.DisplaySystem()->Capture();
    ASSERT_TRUE(image.has_value()) << name;
    std::string error;
    EXPECT_TRUE(engine::render::WritePng(std::string(APP_TEST_ARTIFACT_DIR) + "/" + name, *image, &error))
        << error;
}

const engine::render::Camera& CameraOf(const CoreGameplayContext& run) {
    return *run.CoreGameplayCamera()->Owner().GetComponentsInChildren<engine::render::Camera>().at(0);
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

// Every weapon at its last level from the start: each enemy, the boss too, takes its first hit only
// when it and its health bar are wholly in the view, the boss banner clears the combat area, and the
// run is won.
TEST(CombatRun, WithLevelledWeaponsEveryEnemyIsWhollyOnScreenWhenFirstHitAndTheRunIsWon) {
    GameHarness h({}, GameHarness::Display::Offscreen);
    const CoreGameplayContext* run = Play(h);
    ASSERT_NE(run, nullptr);
    CoreGameplayLevel& level = *run->CoreGameplayLevel();
    Hero& hero = *level.Hero();
    {
        // Through the buckets' own controller, as balls that fill a bucket do, so the buckets show it.
        engine::log::ScopedLogCapture quiet;  // no ball to put away: one warning a level
        auto& buckets = *level._pachinkoEquipmentController;
        for (int i = 0; i < static_cast<int>(buckets._equipments.size()); ++i) {
            for (int up = 0; up < 12; ++up) buckets.OnBallEnteredEquipment(i, -1, true);
        }
    }
    for (const auto& weapon : hero._heroEquipments)
        ASSERT_EQ(weapon->CurrentSettings()->level, 10) << config::EnumName(weapon->_equipmentType);
    const drawn::Box view = drawn::View(CameraOf(*run), kFrameAspect);

    struct Watched {
        engine::Handle<Enemy> enemy;
        bool hit = false;
    };
    std::map<const IEnemy*, std::shared_ptr<Watched>> watched;
    std::vector<engine::events::Subscription> subscriptions;
    std::vector<std::string> offScreen;
    int hits = 0;
    bool bossHit = false;
    auto watchNewEnemies = [&] {
        for (const auto& e : run->EnemiesService()->EnemiesInCombat()) {
            if (watched.count(e.get())) continue;
            auto typed = std::dynamic_pointer_cast<Enemy>(e);
            ASSERT_TRUE(typed);
            auto w = std::make_shared<Watched>();
            w->enemy = engine::Handle<Enemy>(std::weak_ptr<Enemy>(typed));
            watched[e.get()] = w;
            if (typed->Health()->CurrentHealth() < typed->Health()->MaxHealth())
                offScreen.push_back(typed->Owner().Name() + " was hit before it was seen");
            subscriptions.push_back(typed->Health()->HealthChanged.Add([&, w](int delta) {
                Enemy* enemy = w->enemy.Get();
                if (delta >= 0 || w->hit || !enemy) return;
                w->hit = true;
                ++hits;
                bossHit = bossHit || enemy->Owner().Name() == "GoblinBoss";
                const drawn::Box box = drawn::Of(enemy->Owner());
                if (!box.Inside(view)) offScreen.push_back(enemy->Owner().Name() + " at " + box.Describe());
            }));
        }
    };

    // Nothing of the fight rises under the interface's top bar: no bar, no floating number.
    const auto topBar = h.Scene().Find("TopBar");
    ASSERT_TRUE(topBar);
    engine::ui::Canvas::LayoutAll(h.Scene());
    const float barBottom =
        CameraOf(*run)
            .ScreenToWorldPoint(topBar->GetComponent<engine::ui::RectTransform>()->GetWorldCorners()[0])
            .y;
    std::set<std::string> underTheBar;
    auto checkUnderTheBar = [&](const engine::SceneObject& character) {
        const auto* display = character.GetComponentsInChildren<CharacterHealthDisplay>().at(0).Get();
        if (drawn::Of(display->Owner()).top > barBottom) underTheBar.insert(character.Name() + "'s bar");
        std::vector<engine::Handle<engine::render::WorldText>> numbers = display->_damageNumbersTexts;
        numbers.push_back(display->_healNumberText);
        for (const auto& n : numbers) {
            if (!n || n->GetColor().a < 0.02f) continue;
            if (n->GetTransform().Position().y + n->GetHeight() / 2 > barBottom)
                underTheBar.insert(character.Name() + "'s number " + n->GetText());
        }
    };

    auto& banner = *level.BossIntroBanner();
    double bannerShownAt = -1;
    std::size_t mostShown = 0;
    bool bossShot = false, bannerHeldShot = false, threeSecondsShot = false;
    const bool won = h.RunUntil(
        [&] {
            SkipPerkChoice(*run);
            watchNewEnemies();
            checkUnderTheBar(hero.Owner());
            for (const auto& e : run->EnemiesService()->EnemiesInCombat())
                checkUnderTheBar(std::dynamic_pointer_cast<Enemy>(e)->Owner());
            // Its first frame on screen (a perk choice may open with the last wave and hold it).
            if (bannerShownAt < 0 && banner.ActiveSelf() && drawn::Of(banner).Overlaps(view)) {
                bannerShownAt = engine::Time::GameTime();
                Shoot(h, "run-last-wave-banner.png");
            }
            if (bannerShownAt >= 0 && !bannerHeldShot && engine::Time::GameTime() >= bannerShownAt + 0.8) {
                bannerHeldShot = true;
                Shoot(h, "run-last-wave-banner-held.png");
            }
            if (bannerShownAt >= 0 && !threeSecondsShot && engine::Time::GameTime() >= bannerShownAt + 3) {
                threeSecondsShot = true;
                Shoot(h, "run-last-wave-3s.png");
                EXPECT_TRUE(drawn::Of(banner).Empty()) << "the banner still covers the fight";
                const drawn::Box bar = drawn::Of(hero._characterHealthDisplay->Owner());
                EXPECT_TRUE(bar.Inside(view) && drawn::Of(hero.Owner()).Inside(view));
            }
            // The fight drawn when the most enemies show at once (these weapons let few come near).
            std::size_t shown = 0;
            for (const auto& [address, w] : watched)
                shown += w->enemy && !w->enemy->Dead() && drawn::Of(w->enemy->Owner()).Overlaps(view) ? 1 : 0;
            if (shown > mostShown && !bossHit) {
                mostShown = shown;
                Shoot(h, "run-levelled-fight.png");
            }
            if (bossHit && !bossShot) {
                bossShot = true;
                Shoot(h, "run-boss-fight.png");
            }
            return run->PopupManager()->IsShown(PopupType::Win);
        },
        240 * kFramesPerSecond);
    ASSERT_TRUE(won) << "the run was not won";
    h.RunFrames(20);
    Shoot(h, "run-win.png");
    EXPECT_TRUE(drawn::Of(banner).Empty()) << "the banner shows behind the win popup";
    EXPECT_GE(bannerShownAt, 0) << "the last wave never showed its banner";
    EXPECT_TRUE(threeSecondsShot);
    EXPECT_GE(mostShown, 2u);
    EXPECT_TRUE(bossHit);
    EXPECT_GT(hits, 30);
    EXPECT_EQ(static_cast<std::size_t>(hits), watched.size()) << "an enemy left without a hit";
    EXPECT_TRUE(underTheBar.empty()) << "under the top bar: " << *underTheBar.begin();
    EXPECT_TRUE(offScreen.empty()) << offScreen.size() << " first hits off screen, the first: "
                                   << (offScreen.empty() ? "" : offScreen.front());
}

TEST(CombatRun, EnemiesKillAnUnarmedHeroAndTheLossIsRequestedOnce) {
    GameHarness h({}, GameHarness::Display::Offscreen);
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
    // Behind the popup, which holds the game, the hero falls and lies there.
    h.RunFrames(kFramesPerSecond);
    Shoot(h, "run-defeat.png");
    const drawn::Box lying = drawn::Of(*hero.Owner().FindChild("Figure"));
    EXPECT_GT(lying.right - lying.left, lying.top - lying.bottom) << lying.Describe();
    EXPECT_TRUE(lying.Inside(drawn::View(CameraOf(*run), kFrameAspect)));
    engine::Time::SetTimeScale(1);  // whatever the lose popup paused, the enemies keep striking
    h.RunFrames(5 * kFramesPerSecond);
    EXPECT_EQ(hero.LoseRequests(), 1);
    EXPECT_FALSE(run->EnemiesService()->EnemiesInCombat().empty());  // nobody killed them
}
