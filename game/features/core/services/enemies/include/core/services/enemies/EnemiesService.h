#pragma once
// EnemiesService: the enemies in combat during one run. It orders the spawning of every wave (the
// first one at construction, each later one on WavesService::NewWaveStarted), keeps the spawned
// enemies in spawn order, and on each kill, in this order: counts it, pays its coins and experience,
// drops the enemy, raises EnemyDead, and tells the waves service the wave's kill count (which may
// start the next wave or request the win popup). It also forwards the hero's walking speed to the
// enemies and answers the equipment's range queries.
//
// Range queries walk the enemies in spawn order. Their x test is one-sided: an enemy passes when
// x - posX <= range, so any enemy at or left of posX passes; a comparison with NaN fails. The list
// queries fill a new list on every call; the others allocate nothing.
//
// Collaborators not owned: the spawner is held weakly (a missing one spawns nothing), enemies are
// held weakly, rewards go through the two callbacks (either may be empty). Dispose unsubscribes from
// the waves and hero services; call it before they go. One per run; main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/services/enemies/IEnemy.h"
#include "core/services/enemies/IEnemySpawner.h"
#include "core/services/hero/HeroService.h"
#include "core/services/waves/WavesService.h"
#include "engine/core/IDisposable.h"
#include "engine/core/Math.h"
#include "engine/events/Event.h"
#include "value_logger/api/Logger.h"

namespace game {

class EnemiesService final : public engine::IDisposable {
  public:
    using EnemyPtr = std::shared_ptr<IEnemy>;
    using CoinsReward = std::function<void(std::int64_t coins)>;
    using ExperienceReward = std::function<void(int experience)>;

    EnemiesService(std::shared_ptr<WavesService> wavesService, std::shared_ptr<HeroService> heroService,
                   std::weak_ptr<IEnemySpawner> enemySpawner, CoinsReward payCoins,
                   ExperienceReward earnExperience, qmodules::value_logger::Logger logger);
    ~EnemiesService() override;

    void Dispose() override;

    // The hero's current walking speed (0 while standing); each enemy reads it at its Init.
    float EnemyBaseMovementSpeed() const;

    // Called by an enemy whose health reached 0. An enemy that is not in combat (never spawned, or
    // already reported) is ignored, so a kill is never paid or counted twice.
    void OnEnemyDead(const EnemyPtr& enemy);

    bool IsEnemyInRange(float posX, float range) const;
    bool IsEnemyInRangeAndComesFromSpawnPos(float posX, float range,
                                            const std::vector<int>& availableSpawnPos) const;
    bool TryGetEnemyInRange(float posX, float range, EnemyPtr& enemy) const;
    bool TryGetEnemiesInRange(float posX, float range, std::vector<EnemyPtr>& enemies) const;
    bool TryGetEnemiesInRange(engine::Vec2 pos, float range, std::vector<EnemyPtr>& enemies) const;
    bool TryGetEnemiesInRangeThatComesFromSpawnPos(float posX, float range,
                                                   const std::vector<int>& availableSpawnPos,
                                                   std::vector<EnemyPtr>& enemies) const;

    // The enemies in combat, in spawn order (destroyed ones left out).
    std::vector<EnemyPtr> EnemiesInCombat() const;
    // How many EnemiesInCombat() would hold, without taking a reference to each.
    std::size_t EnemiesInCombatCount() const;
    int EnemiesKilledInCurrentWave() const { return _enemiesKilledInCurrentWave; }

    // (the enemy just killed)
    engine::events::Event<EnemyPtr> EnemyDead;
    // (the hero's current walking speed)
    engine::events::Event<float> EnemyBaseMovementSpeedChanged;

  private:
    void OnEnemySpawned(const EnemyPtr& enemy);
    void SetupNewWaveEnemies(const WavesService::WaveDataPtr& wave);
    void OnNewWaveStarted(const WavesService::WaveDataPtr& wave);
    void OnHeroMovementSpeedChanged(bool moving);

    // Visits the live enemies in combat in order until `visit` returns false.
    template <class Visit>
    void ForEachEnemy(Visit&& visit) const;

    std::shared_ptr<WavesService> _wavesService;
    std::shared_ptr<HeroService> _heroService;
    std::weak_ptr<IEnemySpawner> _enemySpawner;
    CoinsReward _payCoins;
    ExperienceReward _earnExperience;
    qmodules::value_logger::Logger _logger;
    std::vector<std::weak_ptr<IEnemy>> _currentEnemiesInCombat;
    int _enemiesKilledInCurrentWave = 0;
    engine::events::Subscription _newWaveSubscription;
    engine::events::Subscription _heroSpeedSubscription;
    // Spawn callbacks check it, so enemies spawned after Dispose are not collected.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace game
