/*
 * Keeps the list of enemies now in combat and ties it to the waves, the hero's speed and the
 * rewards. A new wave resets the kill count and hands its entries to the spawner, whose callback
 * adds each enemy as a weak pointer, so the list keeps no enemy alive. A reported death pays,
 * drops the enemy, raises EnemyDead and passes the count to WavesService, which may start the next
 * wave and so re-enter this class. The range queries walk the same list in spawn order and skip
 * destroyed enemies.
 */
#include "core/services/enemies/EnemiesService.h"

#include <algorithm>
#include "engine/core/MainThread.h"

namespace game {

namespace {

// The difference is signed, so there is no limit to the left: with posX 10 and range 2, x 12 gives
// 2 and passes, x 13 gives 3 and fails, x -50 gives -60 and passes. A NaN compares false, so
// nothing is in range.
bool PassesX(const IEnemy& enemy, float posX, float range) {
    return enemy.WorldPosition().x - posX <= range;
}

// Matches the lane the enemy spawned in, not where it stands now. An empty list matches no enemy;
// it does not stand for every lane.
bool ComesFrom(const IEnemy& enemy, const std::vector<int>& availableSpawnPos) {
    return std::find(availableSpawnPos.begin(), availableSpawnPos.end(), enemy.WorldSpawnPos()) !=
           availableSpawnPos.end();
}

}  // namespace

EnemiesService::EnemiesService(std::shared_ptr<WavesService> wavesService,
                               std::shared_ptr<HeroService> heroService,
                               std::weak_ptr<IEnemySpawner> enemySpawner, CoinsReward payCoins,
                               ExperienceReward earnExperience, qmodules::value_logger::Logger logger)
    : _wavesService(std::move(wavesService)),
      _heroService(std::move(heroService)),
      _enemySpawner(std::move(enemySpawner)),
      _payCoins(std::move(payCoins)),
      _earnExperience(std::move(earnExperience)),
      _logger(std::move(logger)) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Subscribed before the first wave is set up: a wave with nothing to spawn completes at once,
    // and the wave it starts must reach this service.
    if (_wavesService) {
        _newWaveSubscription = _wavesService->NewWaveStarted.Add(
            [this](const WavesService::WaveDataPtr& wave) { OnNewWaveStarted(wave); });
    }
    if (_heroService) {
        _heroSpeedSubscription = _heroService->HeroMovementSpeedChanged.Add(
            [this](bool moving) { OnHeroMovementSpeedChanged(moving); });
    }
    // The wave that is already current was started before the subscription existed, so it is set
    // up by hand.
    if (_wavesService) SetupNewWaveEnemies(_wavesService->CurrentWaveData());
}

EnemiesService::~EnemiesService() {
    Dispose();
}

// The spawner may hold its callback longer than this service lives; clearing the flag turns late
// spawns into no-ops. The destructor runs this again after an explicit Dispose, so each step has
// to bear repeating.
void EnemiesService::Dispose() {
    ENGINE_ASSERT_MAIN_THREAD();
    *_alive = false;
    _newWaveSubscription.Dispose();
    _heroSpeedSubscription.Dispose();
}

float EnemiesService::EnemyBaseMovementSpeed() const {
    ENGINE_ASSERT_MAIN_THREAD();
    return _heroService ? _heroService->HeroMovementSpeed() : 0.f;
}

void EnemiesService::SetupNewWaveEnemies(const WavesService::WaveDataPtr& wave) {
    // Reset before the early returns and before UpdateWaveFinished, which can re-enter this method
    // for the next wave.
    _enemiesKilledInCurrentWave = 0;
    if (!wave) return;
    if (wave->WaveEnemiesData.empty()) {
        // Nothing will ever be killed in it, so it is cleared as it starts.
        _wavesService->UpdateWaveFinished(0);
        // The call above may already have set up a later wave, so nothing more may be done for
        // this one.
        return;
    }
    auto spawner = _enemySpawner.lock();
    if (!spawner) return;
    // Held weakly and checked before `this` is touched: once the service is disposed or destroyed,
    // the flag reads false or the lock fails.
    std::weak_ptr<bool> alive = _alive;
    spawner->SpawnEnemies(wave->WaveEnemiesData, [this, alive](const EnemyPtr& enemy) {
        auto isAlive = alive.lock();
        if (isAlive && *isAlive) OnEnemySpawned(enemy);
    });
}

void EnemiesService::OnNewWaveStarted(const WavesService::WaveDataPtr& wave) {
    SetupNewWaveEnemies(wave);
}

// The argument is ignored and the speed is read back, so HeroService has to update its speed
// before it raises the event.
void EnemiesService::OnHeroMovementSpeedChanged(bool /*moving*/) {
    EnemyBaseMovementSpeedChanged.Invoke(EnemyBaseMovementSpeed());
}

void EnemiesService::OnEnemySpawned(const EnemyPtr& enemy) {
    if (enemy) _currentEnemiesInCombat.push_back(enemy);
}

// An enemy not in the list, such as one already reported, is ignored, so no death pays or counts
// twice. Removal comes before EnemyDead, so its handlers see a list without this enemy.
void EnemiesService::OnEnemyDead(const EnemyPtr& enemy) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!enemy) return;
    // An expired entry locks to null and cannot match, because `enemy` is not null here.
    auto it = std::find_if(_currentEnemiesInCombat.begin(), _currentEnemiesInCombat.end(),
                           [&](const std::weak_ptr<IEnemy>& e) { return e.lock() == enemy; });
    if (it == _currentEnemiesInCombat.end()) return;

    _enemiesKilledInCurrentWave += 1;
    if (_payCoins) _payCoins(enemy->GetCoinsReward());
    if (_earnExperience) _earnExperience(enemy->GetExperienceReward());
    // Looked up again: a reward handler may not touch the list, but stay safe if it does.
    it = std::find_if(_currentEnemiesInCombat.begin(), _currentEnemiesInCombat.end(),
                      [&](const std::weak_ptr<IEnemy>& e) { return e.lock() == enemy; });
    if (it != _currentEnemiesInCombat.end()) _currentEnemiesInCombat.erase(it);
    EnemyDead.Invoke(enemy);
    // Must stay last: finishing a wave can start the next one inside this call and reset the
    // count. With two enemies the calls pass 1 and then 2, and the count is back at 0 on return if
    // another wave follows.
    if (_wavesService) _wavesService->UpdateWaveFinished(_enemiesKilledInCurrentWave);
}

// `visit` returns false to stop the walk. The locked pointer keeps the enemy alive during its
// visit. A visitor must not add or remove entries, which would invalidate the loop's iterators.
template <class Visit>
void EnemiesService::ForEachEnemy(Visit&& visit) const {
    for (const auto& weak : _currentEnemiesInCombat) {
        auto enemy = weak.lock();
        if (enemy && !visit(enemy)) return;
    }
}

std::vector<EnemiesService::EnemyPtr> EnemiesService::EnemiesInCombat() const {
    ENGINE_ASSERT_MAIN_THREAD();
    std::vector<EnemyPtr> enemies;
    ForEachEnemy([&](const EnemyPtr& e) {
        enemies.push_back(e);
        return true;
    });
    return enemies;
}

// Counts unexpired entries rather than taking the list's size, since destroyed enemies stay in the
// list as expired pointers.
std::size_t EnemiesService::EnemiesInCombatCount() const {
    ENGINE_ASSERT_MAIN_THREAD();
    return static_cast<std::size_t>(std::count_if(_currentEnemiesInCombat.begin(),
                                                  _currentEnemiesInCombat.end(),
                                                  [](const auto& weak) { return !weak.expired(); }));
}

bool EnemiesService::IsEnemyInRange(float posX, float range) const {
    ENGINE_ASSERT_MAIN_THREAD();
    bool found = false;
    // The walk ends at the first hit, so the last value assigned to `found` is the answer.
    ForEachEnemy([&](const EnemyPtr& e) { return !(found = PassesX(*e, posX, range)); });
    return found;
}

bool EnemiesService::IsEnemyInRangeAndComesFromSpawnPos(float posX, float range,
                                                        const std::vector<int>& availableSpawnPos) const {
    ENGINE_ASSERT_MAIN_THREAD();
    bool found = false;
    ForEachEnemy([&](const EnemyPtr& e) {
        return !(found = PassesX(*e, posX, range) && ComesFrom(*e, availableSpawnPos));
    });
    return found;
}

// Gives the earliest spawned match, not the nearest: with enemies at x 5 and then x 4 both in
// range, the one at 5 is returned. `enemy` is null when none matches.
bool EnemiesService::TryGetEnemyInRange(float posX, float range, EnemyPtr& enemy) const {
    ENGINE_ASSERT_MAIN_THREAD();
    enemy = nullptr;
    ForEachEnemy([&](const EnemyPtr& e) {
        if (PassesX(*e, posX, range)) enemy = e;
        return !enemy;
    });
    return enemy != nullptr;
}

bool EnemiesService::TryGetEnemiesInRange(float posX, float range, std::vector<EnemyPtr>& enemies) const {
    ENGINE_ASSERT_MAIN_THREAD();
    enemies = {};
    ForEachEnemy([&](const EnemyPtr& e) {
        if (PassesX(*e, posX, range)) enemies.push_back(e);
        return true;
    });
    return !enemies.empty();
}

bool EnemiesService::TryGetEnemiesInRange(engine::Vec2 pos, float range,
                                          std::vector<EnemyPtr>& enemies) const {
    ENGINE_ASSERT_MAIN_THREAD();
    enemies = {};
    ForEachEnemy([&](const EnemyPtr& e) {
        const engine::Vec2 p = e->WorldPosition();
        const float dx = p.x - pos.x, dy = p.y - pos.y;
        // Squares are compared, which avoids a root; the edge counts as inside, as (3, 4) from the
        // origin gives 25 against 5 * 5.
        if (dx * dx + dy * dy <= range * range) enemies.push_back(e);
        return true;
    });
    return !enemies.empty();
}

bool EnemiesService::TryGetEnemiesInRangeThatComesFromSpawnPos(float posX, float range,
                                                               const std::vector<int>& availableSpawnPos,
                                                               std::vector<EnemyPtr>& enemies) const {
    ENGINE_ASSERT_MAIN_THREAD();
    enemies = {};
    ForEachEnemy([&](const EnemyPtr& e) {
        if (PassesX(*e, posX, range) && ComesFrom(*e, availableSpawnPos)) enemies.push_back(e);
        return true;
    });
    return !enemies.empty();
}

}  // namespace game
