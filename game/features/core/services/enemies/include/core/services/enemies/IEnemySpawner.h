#pragma once
// Where the enemies of a wave come from: SpawnEnemies spawns every entry after its own
// CooldownFromWaveStart of game time (never within the call itself) and hands each new enemy to
// `enemySpawned`. It may be called before the spawner's level is initialised. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "core/services/enemies/IEnemy.h"
#include "core/services/waves/WaveData.h"

namespace game {

class IEnemySpawner {
  public:
    using EnemySpawned = std::function<void(const std::shared_ptr<IEnemy>&)>;
    virtual ~IEnemySpawner() = default;
    virtual void SpawnEnemies(const std::vector<WaveEnemyData>& waveEnemiesData,
                              EnemySpawned enemySpawned) = 0;
};

}  // namespace game
