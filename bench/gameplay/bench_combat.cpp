// One fixed-step frame of a fight: the game's level with 30 balls on the board (the game's cap),
// 12 enemies (two of each kind) standing at their ranges in front of the hero, and all five weapons
// firing (at level 5 of the shipped configuration), with the run's services, the audio manager with
// the game's sounds, the null display, tweens and physics. Enemies and hero have health enough never to die,
// so every frame is alike (and "kills" stays 0). Compare its "perStep" (the time per frame that stepped the
// physics: a frame frozen by the bonus counter steps none) with BareBox2D at 30 balls, the library alone
// holding the board and the balls.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GameplayBench.h"
#include "config/ConfigService.h"
#include "config/generated/ConfigData.h"
#include "core/level/characters/HeroEquipment.h"

using namespace gameplay_bench;

namespace {

constexpr int kBalls = 30;
constexpr int kFightWarmUpFrames = 300;  // the enemies walk in and take their places
constexpr int kWeaponLevel = 5;

using game::config::EnemyType;
using game::config::EquipmentType;

// Two of each kind, at ranges from just in front of the hero to the middle of the combat area.
std::shared_ptr<game::config::ConfigData> FightConfig() {
    auto data = std::make_shared<game::config::ConfigData>();
    auto settings = std::make_shared<game::config::Settings>();
    settings->heroHealth = 1 << 30;
    data->settings.push_back(settings);
    const EnemyType kinds[] = {EnemyType::Eyeball,  EnemyType::Goblin, EnemyType::Mage,
                               EnemyType::Skeleton, EnemyType::Slime,  EnemyType::GoblinBoss};
    for (int i = 0; i < 12; ++i) {
        auto enemy = std::make_shared<game::config::EnemySettings>();
        enemy->id = "enemy_" + std::to_string(i);
        enemy->type = kinds[i % 6];
        enemy->movementSpeed = 3;
        enemy->heatlh = 1 << 30;
        enemy->damage = 1;
        enemy->attackCooldown = 1;
        enemy->range = 0.8f + 0.3f * static_cast<float>(i);
        data->enemySettings.push_back(enemy);
        auto entry = std::make_shared<game::config::EnemyWavesSettings>();
        entry->id = "entry_" + std::to_string(i);
        entry->enemyId = enemy->id;
        entry->position = i % 3;
        entry->cooldownFromWaveStart = 0.1f * static_cast<float>(i);
        data->enemyWavesSettings.push_back(entry);
    }
    // The weapons as the shipped configuration has them half-way up their levels.
    const auto shipped = game::config::ConfigService::FromSettings()->ConfigData();
    for (const auto& row : shipped->characterEquipmentSettings) {
        if (row->level == kWeaponLevel) data->characterEquipmentSettings.push_back(row);
    }
    return data;
}

void BM_CombatFrame(benchmark::State& state) {
    peghero_assets::InstallEmbeddedAssets();
    GameRun run(kBalls, std::make_shared<game::config::ConfigService>(FightConfig()));
    FrameTally warmUp;
    for (int i = 0; i < kFightWarmUpFrames; ++i) run.Frame(warmUp);
    FightWatch watch(*run.level->Hero(), *run.enemies);
    FrameTally tally;
    FightTally fight;
    for (auto _ : state) {  // one fixed step per frame, none while frozen
        watch.BeforeFrame();
        run.Frame(tally);
        watch.AfterFrame(fight);
    }
    tally.Report(state);
    fight.Report(state);
}
BENCHMARK(BM_CombatFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
