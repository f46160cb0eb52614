/*
 * Tests the enemy list, rewards, wave progress and range queries of EnemiesService against the
 * real WavesService and HeroService, built on a small in-memory configuration. Only the enemies
 * and the spawner are fakes: the spawner stores the callback it receives, and a test calls Spawn
 * to bring in an enemy at a chosen moment. Rewards and the win request are written to one shared
 * log, so a test can check their order as well as their values. Deaths are reported by calling
 * OnEnemyDead directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "config/ConfigService.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/services/enemies/EnemiesService.h"

using namespace game;

namespace {

// A fixed set of values with no behaviour: damage does nothing and Dead stays false, so a death
// exists only when a test reports it. The service does not ask Dead before it pays.
class FakeEnemy final : public IEnemy {
  public:
    FakeEnemy(engine::Vec2 position, int lane, int coins = 0, int xp = 0)
        : position(position), lane(lane), coins(coins), xp(xp) {}
    engine::Vec2 WorldPosition() const override { return position; }
    int WorldSpawnPos() const override { return lane; }
    int GetCoinsReward() const override { return coins; }
    int GetExperienceReward() const override { return xp; }
    bool Dead() const override { return false; }
    void Damage(int /*damage*/) override {}
    engine::Vec2 position;
    int lane, coins, xp;
};

// Records each wave it is given; the test spawns its enemies when it chooses.
class FakeSpawner final : public IEnemySpawner {
  public:
    void SpawnEnemies(const std::vector<WaveEnemyData>& entries, EnemySpawned enemySpawned) override {
        // One entry per order, so the size of `waves` tells how many waves the service has asked
        // for.
        waves.push_back(entries);
        spawned = std::move(enemySpawned);
    }
    // Needs an earlier SpawnEnemies call, as an empty `spawned` would throw. The caller must keep
    // the returned pointer: the service holds enemies weakly, so a dropped result is a destroyed
    // enemy.
    std::shared_ptr<FakeEnemy> Spawn(engine::Vec2 position = {}, int lane = 0, int coins = 0, int xp = 0) {
        auto enemy = std::make_shared<FakeEnemy>(position, lane, coins, xp);
        spawned(enemy);
        return enemy;
    }
    std::vector<std::vector<WaveEnemyData>> waves;
    EnemySpawned spawned;
};

// Owns everything a test needs. The callbacks capture `this`, so a fixture must stay where it was
// built and not be copied or moved.
struct Fixture {
    // `waveSizes[i]` enemies of id "goblin" in wave i; id "none" names no enemy row.
    explicit Fixture(const std::vector<int>& waveSizes, const std::string& enemyId = "goblin") {
        auto data = std::make_shared<config::ConfigData>();
        auto enemy = std::make_shared<config::EnemySettings>();
        enemy->id = "goblin";
        data->enemySettings.push_back(enemy);
        // Waves are numbered from 0 and each row brings one enemy in its own lane: sizes {2, 1}
        // give rows (wave 0, lane 0), (wave 0, lane 1) and (wave 1, lane 0).
        for (int wave = 0; wave < static_cast<int>(waveSizes.size()); ++wave)
            for (int i = 0; i < waveSizes[wave]; ++i) {
                auto row = std::make_shared<config::EnemyWavesSettings>();
                row->wave = wave;
                row->enemyId = enemyId;
                row->position = i;
                data->enemyWavesSettings.push_back(row);
            }
        auto config = std::make_shared<config::ConfigService>(data);
        auto settings = std::make_shared<GameSettings>();
        settings->Deserialize({{"heroMovementSpeed", 1.5f}});
        scriptable.SetGameSettings(settings);
        qmodules::value_logger::Logger logger("CoreGameplayController", false);
        hero = std::make_shared<HeroService>(config, scriptable, nullptr, logger);
        waves = std::make_shared<WavesService>(
            config, nullptr, [this] { log.push_back("win"); }, nullptr, logger);
        // Built last, because its constructor already orders the first wave from the spawner and
        // may finish waves at once. The service gets the spawner as a weak pointer; the fixture's
        // own member keeps it alive.
        enemies = std::make_shared<EnemiesService>(
            waves, hero, spawner, [this](std::int64_t c) { log.push_back("coins " + std::to_string(c)); },
            [this](int xp) { log.push_back("xp " + std::to_string(xp)); }, logger);
    }

    GameplayConfigScriptable scriptable;
    std::shared_ptr<FakeSpawner> spawner = std::make_shared<FakeSpawner>();
    std::shared_ptr<HeroService> hero;
    std::shared_ptr<WavesService> waves;
    std::shared_ptr<EnemiesService> enemies;
    // As a member it is ready before the constructor body runs, so a win requested during
    // construction is recorded too.
    std::vector<std::string> log;
};

}  // namespace

TEST(EnemiesService, Hello) {
    Fixture f({1, 1});
    ASSERT_EQ(f.spawner->waves.size(), 1u);  // the first wave is ordered at construction
    auto goblin = f.spawner->Spawn({4, 0}, 0, /*coins*/ 3, /*xp*/ 5);

    EnemiesService::EnemyPtr target;
    // 4 - 1 is exactly 3, so this also shows that the range limit is inclusive.
    EXPECT_TRUE(f.enemies->TryGetEnemyInRange(/*posX*/ 1, /*range*/ 3, target));
    EXPECT_EQ(target, goblin);

    f.enemies->OnEnemyDead(goblin);
    EXPECT_EQ(f.log, (std::vector<std::string>{"coins 3", "xp 5"}));
    EXPECT_TRUE(f.enemies->EnemiesInCombat().empty());
    EXPECT_EQ(f.spawner->waves.size(), 2u);  // the wave is cleared, the next one ordered
}

// The log fixes the order within one OnEnemyDead call: coins, experience, the EnemyDead event,
// then the wave change or the win.
TEST(EnemiesService, AKillPaysThenReportsThenClearsTheWave) {
    Fixture f({2, 1});
    auto sub = f.enemies->EnemyDead.Add([&](const EnemiesService::EnemyPtr& e) {
        for (const auto& other : f.enemies->EnemiesInCombat()) EXPECT_NE(other, e);  // already dropped
        f.log.push_back("dead");
    });
    auto waveSub = f.waves->NewWaveStarted.Add([&](const WavesService::WaveDataPtr& wave) {
        f.log.push_back("wave " + std::to_string(wave->WaveNumber));
    });
    // The amounts differ per enemy, so the log shows which kill paid what.
    auto a = f.spawner->Spawn({}, 0, 1, 10);
    auto b = f.spawner->Spawn({}, 1, 2, 20);
    f.enemies->OnEnemyDead(a);
    EXPECT_EQ(f.enemies->EnemiesKilledInCurrentWave(), 1);
    f.enemies->OnEnemyDead(b);
    EXPECT_EQ(f.enemies->EnemiesKilledInCurrentWave(), 0);  // reset by the new wave
    EXPECT_EQ(f.log,
              (std::vector<std::string>{"coins 1", "xp 10", "dead", "coins 2", "xp 20", "dead", "wave 1"}));
    ASSERT_EQ(f.spawner->waves.size(), 2u);
    EXPECT_EQ(f.spawner->waves[1].size(), 1u);

    // The last wave's clearing kill: its experience (which may open the perk popup) comes before
    // the win request, all within the one call.
    f.log.clear();
    // The temporary returned by Spawn lives until the end of the full expression, so the enemy is
    // still in combat while its death is handled.
    f.enemies->OnEnemyDead(f.spawner->Spawn({}, 0, 4, 40));
    EXPECT_EQ(f.log, (std::vector<std::string>{"coins 4", "xp 40", "dead", "win"}));
}

TEST(EnemiesService, AKillIsCountedOnlyOnceAndOnlyForEnemiesInCombat) {
    // Two enemies are expected but one real kill is reported; if the repeat were counted, the
    // count would reach 2 and "win" would appear in the log.
    Fixture f({2});
    auto a = f.spawner->Spawn();
    auto stranger = std::make_shared<FakeEnemy>(engine::Vec2{}, 0);
    f.enemies->OnEnemyDead(stranger);
    f.enemies->OnEnemyDead(nullptr);
    f.enemies->OnEnemyDead(a);
    f.enemies->OnEnemyDead(a);  // a second report of the same death must not clear the wave
    EXPECT_EQ(f.enemies->EnemiesKilledInCurrentWave(), 1);
    EXPECT_EQ(f.log, (std::vector<std::string>{"coins 0", "xp 0"}));
}

// The four enemies stand at x -50, 12, 12.001 and 30, and the three query forms must agree on each
// case. For posX 10 and range 2 the differences are -60, 2, 2.001 and 20, so the first two match.
TEST(EnemiesService, RangeQueriesMeasureOnlyHowFarRightAnEnemyStands) {
    Fixture f({4});
    auto left = f.spawner->Spawn({-50, 0}, 0);
    auto atRange = f.spawner->Spawn({12, 0}, 1);
    auto beyond = f.spawner->Spawn({12.001f, 0}, 2);
    auto far = f.spawner->Spawn({30, 0}, 3);

    struct Case {
        float posX, range;
        std::vector<EnemiesService::EnemyPtr> expected;
    };
    // Any comparison with NaN is false, so a NaN position or range finds nobody, not even the
    // enemy far to the left.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {10, 2, {left, atRange}},
        {10, 0, {left}},
        {-50, 0, {left}},  // exactly at posX
        {-60, 5, {}},      // everyone is more than 5 to the right
        {100, 0, {left, atRange, beyond, far}},
        {nan, 100, {}},
        {10, nan, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "posX " << c.posX << " range " << c.range);
        std::vector<EnemiesService::EnemyPtr> found{far};  // stale content must not survive
        EXPECT_EQ(f.enemies->TryGetEnemiesInRange(c.posX, c.range, found), !c.expected.empty());
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(f.enemies->IsEnemyInRange(c.posX, c.range), !c.expected.empty());
        // Starts as a non-null enemy so that a failed query has to reset it to null.
        EnemiesService::EnemyPtr first = far;
        EXPECT_EQ(f.enemies->TryGetEnemyInRange(c.posX, c.range, first), !c.expected.empty());
        // The single-enemy query must return the first match in spawn order, which is the front of
        // the expected list.
        EXPECT_EQ(first, c.expected.empty() ? nullptr : c.expected.front());
    }
}

// Enemies stand at x 5, 6 and 7 in lanes 0, 1 and 2, so range and lane can each rule one out
// separately.
TEST(EnemiesService, LaneQueriesAlsoNeedTheEnemysSpawnLane) {
    Fixture f({3});
    auto a = f.spawner->Spawn({5, 0}, 0);
    auto b = f.spawner->Spawn({6, 0}, 1);
    auto c = f.spawner->Spawn({7, 0}, 2);
    std::vector<EnemiesService::EnemyPtr> found;
    EXPECT_TRUE(f.enemies->TryGetEnemiesInRangeThatComesFromSpawnPos(0, 10, {2, 0}, found));
    EXPECT_EQ(found, (std::vector<EnemiesService::EnemyPtr>{a, c}));  // spawn order, not lane order
    // The enemy in lane 1 stands at 6, exactly on the limit. The one at 5 is also in range but in
    // lane 0, so the search has to go on past it.
    EXPECT_TRUE(f.enemies->IsEnemyInRangeAndComesFromSpawnPos(0, 6, {1}));
    EXPECT_FALSE(f.enemies->IsEnemyInRangeAndComesFromSpawnPos(0, 6, {2}));  // lane 2 stands at 7
    EXPECT_FALSE(f.enemies->IsEnemyInRangeAndComesFromSpawnPos(0, 10, {}));
    // `found` still holds two enemies from the first query, so the empty result shows that a
    // failed query clears it.
    EXPECT_FALSE(f.enemies->TryGetEnemiesInRangeThatComesFromSpawnPos(0, 10, {5}, found));
    EXPECT_TRUE(found.empty());
}

// With radius 5 the limit is 25: (3, 4) gives 9 + 16 = 25 and is inside, (3, 4.01) gives about
// 25.08 and is outside, and (-10, 0) gives 100, although the one-axis queries would accept it.
TEST(EnemiesService, CircleQueryUsesTheDistanceInBothAxes) {
    Fixture f({3});
    auto inside = f.spawner->Spawn({3, 4}, 0);  // distance 5
    auto left = f.spawner->Spawn({-10, 0}, 1);  // left of the centre but far away
    auto outside = f.spawner->Spawn({3, 4.01f}, 2);
    std::vector<EnemiesService::EnemyPtr> found;
    EXPECT_TRUE(f.enemies->TryGetEnemiesInRange(engine::Vec2{0, 0}, 5.f, found));
    EXPECT_EQ(found, std::vector<EnemiesService::EnemyPtr>{inside});
    EXPECT_FALSE(f.enemies->TryGetEnemiesInRange(engine::Vec2{100, 100}, 1.f, found));
    EXPECT_TRUE(found.empty());
}

TEST(EnemiesService, AnEnemyDestroyedWithoutDyingLeavesTheQueries) {
    Fixture f({2});
    auto kept = f.spawner->Spawn({1, 0}, 0);
    // The returned pointer dies at the end of this statement, leaving an expired entry in the
    // service's list that both the list and the count must skip.
    f.spawner->Spawn({0, 0}, 1);  // nobody keeps it: gone, as a destroyed enemy is
    EnemiesService::EnemyPtr first;
    EXPECT_TRUE(f.enemies->TryGetEnemyInRange(0, 5, first));
    EXPECT_EQ(first, kept);
    EXPECT_EQ(f.enemies->EnemiesInCombat().size(), 1u);
    EXPECT_EQ(f.enemies->EnemiesInCombatCount(), 1u);
}

// Walking gives the configured 1.5 and standing gives 0; the event must carry the new speed, not
// the moving flag.
TEST(EnemiesService, ForwardsTheHerosWalkingSpeedUntilDisposed) {
    Fixture f({1, 1});
    EXPECT_FLOAT_EQ(f.enemies->EnemyBaseMovementSpeed(), 1.5f);
    std::vector<float> speeds;
    auto sub = f.enemies->EnemyBaseMovementSpeedChanged.Add([&](float s) { speeds.push_back(s); });
    f.hero->ChangeHeroSpeed(false);
    EXPECT_FLOAT_EQ(f.enemies->EnemyBaseMovementSpeed(), 0.f);
    f.hero->ChangeHeroSpeed(true);
    EXPECT_EQ(speeds, (std::vector<float>{0.f, 1.5f}));

    f.enemies->Dispose();
    f.hero->ChangeHeroSpeed(false);
    // The fixture's first wave has one enemy, so a count of 1 finishes it. WavesService moves on,
    // but the disposed service orders nothing and the spawner's total stays at 1.
    f.waves->UpdateWaveFinished(1);  // the next wave is no longer this service's to spawn
    f.spawner->Spawn();              // nor a late spawn of the old one
    EXPECT_EQ(speeds.size(), 2u);
    EXPECT_EQ(f.spawner->waves.size(), 1u);
    EXPECT_TRUE(f.enemies->EnemiesInCombat().empty());
}

// The whole chain runs inside the fixture's constructor: wave 0 is finished as it is set up, wave
// 1 starts and finishes the same way, and the win follows without the spawner being asked.
TEST(EnemiesService, AWaveWithNothingToSpawnIsClearedAtOnce) {
    // Every row names an unknown enemy: each wave is empty and would otherwise never end.
    Fixture f({1, 1}, "none");
    EXPECT_TRUE(f.spawner->waves.empty());
    EXPECT_EQ(f.log, std::vector<std::string>{"win"});
}

// A second service shares the fixture's waves and hero but has an expired spawner and empty reward
// callbacks. Construction must skip the spawn order, and the queries must work on an empty list.
TEST(EnemiesService, WorksWithoutASpawner) {
    Fixture f({1});
    auto service = std::make_shared<EnemiesService>(f.waves, f.hero, std::weak_ptr<IEnemySpawner>(), nullptr,
                                                    nullptr, qmodules::value_logger::Logger());
    EXPECT_TRUE(service->EnemiesInCombat().empty());
    EXPECT_FALSE(service->IsEnemyInRange(0, 100));
}
