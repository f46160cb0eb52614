#pragma once
// EnemySpawner: where the enemies of each wave enter the combat area, and the IEnemySpawner the
// enemies service calls. SpawnEnemies keeps the callback (replacing the previous wave's) and starts
// one routine per entry, side by side: each waits the entry's CooldownFromWaveStart of game time
// (held while the time scale is 0), at least until a later frame and until Init has run, then
// creates the template of its type (EnemiesVisualsSettings::GetEnemyTemplate) under
// `_enemiesParent`, calls Enemy::Init, places it on the lane node `_enemiesPositions[Position]` and
// hands it to the callback.
//
// Bad data is logged and degrades: a type without a template (or one whose root has no Enemy)
// spawns nothing, a lane index outside the lane nodes spawns on the nearest lane. Routines stop
// when the spawner is destroyed. Main thread only.
#include <memory>
#include <vector>

#include "core/context/CoreGameplayContext.h"
#include "core/data/EnemiesVisualsSettings.h"
#include "core/services/enemies/IEnemySpawner.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"

namespace game {

class Hero;
class Enemy;

class EnemySpawner final : public engine::Component, public IEnemySpawner {
  public:
    // Editor fields.
    engine::Handle<engine::SceneObject> _enemiesParent;
    std::vector<engine::Handle<engine::SceneObject>> _enemiesPositions;
    // The level's hero, whom every enemy attacks.
    engine::Handle<game::Hero> _hero;

    // Keeps a copy of the context (routines outlive the caller's) and its EnemiesVisualsSettings;
    // sets the enemies' layer matrix.
    void Init(const CoreGameplayContext& context);
    bool IsInitialised() const { return _coreGameplayContext != nullptr; }

    void SpawnEnemies(const std::vector<WaveEnemyData>& waveEnemiesData, EnemySpawned enemySpawned) override;

  private:
    engine::tasks::Task<void> SpawnRoutine(WaveEnemyData entry, engine::tasks::CancellationToken token);
    void Spawn(const WaveEnemyData& entry);

    std::shared_ptr<const CoreGameplayContext> _coreGameplayContext;
    const EnemiesVisualsSettings* _enemiesVisualsSettings = nullptr;  // owned by the context's config
    EnemySpawned _enemySpawned;
};

}  // namespace game
