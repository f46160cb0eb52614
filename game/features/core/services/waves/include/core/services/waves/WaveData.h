#pragma once
// The waves of a level as built from the configuration's wave table: plain records, read-only once
// built. A WaveEnemyData always carries its enemy row (rows naming an unknown enemy are left out).
#include <memory>
#include <vector>

#include "config/generated/EnemySettings.h"
#include "config/generated/EnemyType.h"

namespace game {

class WaveEnemyData {
  public:
    WaveEnemyData(float cooldownFromWaveStart, int position,
                  std::shared_ptr<const config::EnemySettings> enemySettings)
        : CooldownFromWaveStart(cooldownFromWaveStart),
          Position(position),
          EnemyType(enemySettings ? enemySettings->type : config::EnemyType{}),
          EnemySettings(std::move(enemySettings)) {}

    // Seconds of game time after the wave's start at which the enemy is spawned.
    float CooldownFromWaveStart = 0;
    // Index of the spawn lane.
    int Position = 0;
    config::EnemyType EnemyType{};
    std::shared_ptr<const config::EnemySettings> EnemySettings;
};

class WaveData {
  public:
    // The `wave` value of its table rows.
    int WaveNumber = 0;
    std::vector<WaveEnemyData> WaveEnemiesData;
};

class LevelData {
  public:
    int LevelNumber = 0;
    // In the order in which their numbers first appear in the table.
    std::vector<std::shared_ptr<const WaveData>> Waves;
};

}  // namespace game
