/*
 * Drives the waves service with small hand-written tables and checks wave order, kill counting,
 * the boss banner, the win request and the logged configuration errors. Each table goes through
 * MakeConfig into a Fixture, which builds the service around a real scene object and records what
 * it announces, logs and requests. The tests then report kills and compare those records. The log
 * observer is shared by the process, so a Fixture installs its own and puts the earlier one back
 * when it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ConfigService.h"
#include "core/services/waves/WavesService.h"
#include "engine/core/Scene.h"
#include "value_logger/implementation/LoggerManager.h"

using namespace game;
using qmodules::value_logger::LoggerManager;

namespace {

// One row of the wave table in short form. The defaults let a test give just level, wave and enemy
// when timing and position do not matter.
struct Row {
    int level, wave;
    std::string enemyId;
    float cooldown = 0;
    int position = 0;
};

// The enemy table holds goblin and slime whatever the rows say, so a row naming another id
// exercises the unknown enemy path. Both enemies have the type Goblin and can be told apart only
// by id.
std::shared_ptr<config::ConfigData> MakeConfig(const std::vector<Row>& rows) {
    auto data = std::make_shared<config::ConfigData>();
    for (const char* id : {"goblin", "slime"}) {
        auto enemy = std::make_shared<config::EnemySettings>();
        enemy->id = id;
        enemy->type = config::EnemyType::Goblin;
        data->enemySettings.push_back(enemy);
    }
    for (const auto& r : rows) {
        auto row = std::make_shared<config::EnemyWavesSettings>();
        row->level = r.level;
        row->wave = r.wave;
        row->enemyId = r.enemyId;
        row->cooldownFromWaveStart = r.cooldown;
        row->position = r.position;
        data->enemyWavesSettings.push_back(row);
    }
    return data;
}

struct Fixture {
    explicit Fixture(const std::vector<Row>& rows, std::shared_ptr<config::ConfigData> data = nullptr) {
        // Installed before the service is made, because its constructor already logs configuration
        // errors.
        previousObserver = LoggerManager::SetEntryObserver(
            [this](qmodules::value_logger::LogLevel, const qmodules::value_logger::LogEntry& e) {
                errors.push_back(e.Log);
            });
        banner = scene.CreateObject("BossIntroBanner");
        // Starts hidden, so a banner found active later was switched on by the service.
        banner->SetActive(false);
        auto config = std::make_shared<config::ConfigService>(data ? data : MakeConfig(rows));
        waves = std::make_unique<WavesService>(
            config, nullptr, [this] { ++winPopups; }, banner,
            qmodules::value_logger::Logger("CoreGameplayController", true));
        // Subscribing after construction misses nothing: the constructor makes the first wave
        // current without raising the event, so started holds the later waves only.
        subscription = waves->NewWaveStarted.Add([this](const WavesService::WaveDataPtr& wave) {
            started.push_back(wave->WaveNumber);
            // Read while the event is being delivered, which shows whether the banner came before
            // or after the handlers.
            bannerShownAtStart.push_back(banner->ActiveSelf());
        });
    }
    // The installed observer captures this fixture and would write into a destroyed list if it
    // stayed.
    ~Fixture() { LoggerManager::SetEntryObserver(previousObserver); }

    // Kills every entry of the current wave at once.
    void ClearCurrentWave() {
        // Needs a current wave; a fixture whose level has no waves must call UpdateWaveFinished
        // directly.
        waves->UpdateWaveFinished(static_cast<int>(waves->CurrentWaveData()->WaveEnemiesData.size()));
    }

    LoggerManager::EntryObserver previousObserver;
    engine::Scene scene;
    engine::Handle<engine::SceneObject> banner;
    std::unique_ptr<WavesService> waves;
    engine::events::Subscription subscription;
    std::vector<int> started;
    std::vector<bool> bannerShownAtStart;
    std::vector<std::string> errors;
    int winPopups = 0;
};

}  // namespace

TEST(WavesService, Hello) {
    Fixture f({{0, 0, "goblin"}, {0, 1, "slime"}});
    EXPECT_EQ(f.waves->CurrentWaveData()->WaveNumber, 0);  // the first wave is current at once
    f.waves->UpdateWaveFinished(1);                        // its one enemy is dead
    EXPECT_EQ(f.started, std::vector<int>{1});
    // The count is per wave, not a running total: the same 1 that finished wave 0 also finishes
    // wave 1.
    f.waves->UpdateWaveFinished(1);
    EXPECT_EQ(f.winPopups, 1);
}

TEST(WavesService, BuildsWavesInOrderOfFirstAppearanceFromLevelZeroOnly) {
    // The level 1 row is skipped. Wave 1 is met first and takes position 0 with the first and last
    // rows; wave 0 takes position 1 with one row.
    Fixture f(
        {{0, 1, "goblin", 2.5f, 3}, {1, 0, "goblin"}, {0, 0, "slime", 1.f, 0}, {0, 1, "slime", 4.f, 1}});
    const LevelData& level = f.waves->CurrentLevelData();
    EXPECT_EQ(level.LevelNumber, 0);
    ASSERT_EQ(level.Waves.size(), 2u);
    EXPECT_EQ(level.Waves[0]->WaveNumber, 1);
    EXPECT_EQ(level.Waves[1]->WaveNumber, 0);
    const auto& first = level.Waves[0]->WaveEnemiesData;
    ASSERT_EQ(first.size(), 2u);
    EXPECT_FLOAT_EQ(first[0].CooldownFromWaveStart, 2.5f);
    EXPECT_EQ(first[0].Position, 3);
    EXPECT_EQ(first[0].EnemySettings->id, "goblin");
    EXPECT_EQ(first[0].EnemyType, config::EnemyType::Goblin);
    EXPECT_EQ(first[1].EnemySettings->id, "slime");
    EXPECT_EQ(level.Waves[1]->WaveEnemiesData.size(), 1u);
    EXPECT_TRUE(f.errors.empty());
}

TEST(WavesService, UnknownEnemyIsLoggedAndLeftOutOfItsWave) {
    Fixture f({{0, 0, "goblin"}, {0, 0, "dragon"}, {0, 1, "goblin"}});
    ASSERT_EQ(f.errors.size(), 1u);
    // The logger's name and level are part of the expected text, so this also pins that the error
    // goes through the logger handed to the service.
    EXPECT_NE(f.errors[0].find(" - ERROR - CoreGameplayController - Config error, no enemy with id dragon"),
              std::string::npos)
        << f.errors[0];
    EXPECT_EQ(f.waves->CurrentWaveData()->WaveEnemiesData.size(), 1u);
    f.waves->UpdateWaveFinished(1);  // the one real enemy clears the wave
    EXPECT_EQ(f.started, std::vector<int>{1});
}

TEST(WavesService, PlaysWavesInOrderShowsTheBannerOnTheLastAndWinsAfterIt) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::vector<int> expectedStarted;
        std::vector<bool> bannerAtStart;  // the banner is shown after NewWaveStarted's handlers
        int clears;
    };
    const std::vector<Case> cases = {
        {"0,1,2",
         {{0, 0, "goblin"}, {0, 1, "goblin"}, {0, 1, "slime"}, {0, 2, "goblin"}},
         {1, 2},
         {false, false},
         3},
        {"single wave", {{0, 0, "goblin"}, {0, 0, "slime"}}, {}, {}, 1},
        // Position WaveNumber + 1: wave 1 (position 0) is followed by position 2, wave 3.
        {"1,2,3 skips 2", {{0, 1, "goblin"}, {0, 2, "goblin"}, {0, 3, "goblin"}}, {3}, {false}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.rows);
        for (int i = 0; i < c.clears; ++i) {
            // Checked before each clear, so a win requested one wave too early fails here and not
            // just in the final count.
            EXPECT_EQ(f.winPopups, 0);
            f.ClearCurrentWave();
        }
        EXPECT_EQ(f.started, c.expectedStarted);
        EXPECT_EQ(f.bannerShownAtStart, c.bannerAtStart);
        // The banner is switched on when a later wave starts and has no successor. A single wave
        // goes straight to the win, so there the banner stays hidden.
        EXPECT_EQ(f.banner->ActiveSelf(), !c.expectedStarted.empty());
        EXPECT_EQ(f.winPopups, 1);
    }
}

TEST(WavesService, BannerWaitsForTheLastWave) {
    Fixture f({{0, 0, "goblin"}, {0, 1, "goblin"}, {0, 2, "goblin"}});
    // Starts wave 1, whose successor position 2 exists. The next clear starts wave 2, and position
    // 3 is past the end of three waves, so the banner appears.
    f.ClearCurrentWave();
    EXPECT_FALSE(f.banner->ActiveSelf());
    f.ClearCurrentWave();
    EXPECT_TRUE(f.banner->ActiveSelf());
}

TEST(WavesService, TooFewKillsChangeNothingAndTheWinIsRequestedOnce) {
    Fixture f({{0, 0, "goblin"}, {0, 0, "goblin"}});
    f.waves->UpdateWaveFinished(0);
    f.waves->UpdateWaveFinished(1);
    EXPECT_EQ(f.winPopups, 0);
    // Two of two kills win the level; the two reports after it must stop at the finished flag.
    f.waves->UpdateWaveFinished(2);
    f.waves->UpdateWaveFinished(2);
    f.waves->UpdateWaveFinished(5);
    EXPECT_EQ(f.winPopups, 1);
    EXPECT_TRUE(f.started.empty());
}

TEST(WavesService, NoWaveForLevelZeroLeavesNoCurrentWaveAndIsSafe) {
    Fixture withoutRows({{1, 0, "goblin"}});
    EXPECT_EQ(withoutRows.waves->CurrentWaveData(), nullptr);
    withoutRows.waves->UpdateWaveFinished(3);
    EXPECT_EQ(withoutRows.winPopups, 0);
    ASSERT_EQ(withoutRows.errors.size(), 1u);
    EXPECT_NE(withoutRows.errors[0].find("no waves for level 0"), std::string::npos);

    // A configuration service without a configuration counts as empty tables.
    auto empty = std::make_shared<config::ConfigService>(std::shared_ptr<const config::ConfigData>());
    // The popup request and the banner are null as well. With no current wave, UpdateWaveFinished
    // returns before it would use either.
    WavesService waves(empty, nullptr, nullptr, nullptr, qmodules::value_logger::Logger("C", false));
    EXPECT_EQ(waves.CurrentWaveData(), nullptr);
    waves.UpdateWaveFinished(0);
}
