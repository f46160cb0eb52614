/*
 * Turns the entries of a wave into enemies on the field. SpawnEnemies starts one coroutine per
 * entry; it waits out the entry's delay, then for initialisation, and calls Spawn, which builds
 * the enemy from its template, initialises it, sets it on its lane and reports it to the callback.
 * The waits run side by side, so a wave may be ordered before Init. The callback is one shared
 * member: enemies still waiting when a new wave is ordered are reported to the new wave's
 * callback.
 */
#include "core/level/characters/EnemySpawner.h"

#include <algorithm>
#include <string>

#include "config/generated/EnemyType.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/level/characters/CharacterLayers.h"
#include "core/level/characters/Enemy.h"
#include "engine/core/MainThread.h"
#include "engine/log/DebugLog.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tasks/Awaiters.h"

namespace game {

void EnemySpawner::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    _coreGameplayContext = std::make_shared<const CoreGameplayContext>(context);
    const auto& config = context.ScriptableConfig();
    // Points into the config, which keeps ownership. Without a config it stays null, and Spawn
    // then logs an error for an entry instead of building it.
    _enemiesVisualsSettings = config ? &config->EnemiesVisualsSettings() : nullptr;
    if (auto* world = engine::physics::PhysicsWorld::Find(GetScene())) {
        // Enemies meet only the hero's movement trigger: not each other, not the board's balls.
        world->SetLayerMask(character_layers::kEnemies, 1u << character_layers::kHeroMovementTrigger);
    }
}

void EnemySpawner::SpawnEnemies(const std::vector<WaveEnemyData>& waveEnemiesData,
                                EnemySpawned enemySpawned) {
    ENGINE_ASSERT_MAIN_THREAD();
    _enemySpawned = std::move(enemySpawned);
    // The delays overlap rather than add up: with entries at 3 s and 1 s, the second spawns first,
    // 2 s earlier.
    for (const auto& entry : waveEnemiesData) SpawnRoutine(entry, DestroyCancellationToken()).Forget();
}

// The entry is taken by value because the routine outlives the SpawnEnemies call, and with it
// possibly the caller's vector.
engine::tasks::Task<void> EnemySpawner::SpawnRoutine(WaveEnemyData entry,
                                                     engine::tasks::CancellationToken token) {
    try {
        // A delay of 0 still waits for a later frame, so a wave ordered before Init spawns after it.
        co_await engine::tasks::Delay(std::max(0.f, entry.CooldownFromWaveStart),
                                      engine::tasks::DelayType::Scaled, token);
        if (!IsInitialised()) co_await engine::tasks::WaitUntil([this] { return IsInitialised(); }, token);
    } catch (const engine::tasks::OperationCanceledException&) {
        co_return;  // the spawner is gone with its level
    }
    // Outside the try block, so only a cancelled wait ends the routine quietly.
    Spawn(entry);
}

void EnemySpawner::Spawn(const WaveEnemyData& entry) {
    if (!entry.EnemySettings) return;
    const std::string type(config::EnumName(entry.EnemyType));
    auto enemyTemplate =
        _enemiesVisualsSettings ? _enemiesVisualsSettings->GetEnemyTemplate(entry.EnemyType) : nullptr;
    if (!enemyTemplate) {
        engine::log::DebugLog::Error("EnemySpawner: no enemy template for " + type);
        return;
    }
    engine::SceneObject* parent = _enemiesParent ? _enemiesParent.Get() : &Owner();
    auto object = enemyTemplate->Instantiate(GetScene(), parent);
    // Enemy is looked up on the root object only; an instance without one is destroyed again so
    // that it does not stay in the scene.
    auto enemy = object ? object->GetComponent<Enemy>() : engine::Handle<Enemy>();
    if (!enemy) {
        engine::log::DebugLog::Error("EnemySpawner: the template of " + type + " has no Enemy at its root");
        if (object) GetScene().Destroy(object);
        return;
    }
    int lane = entry.Position;
    if (_enemiesPositions.empty()) {
        engine::log::DebugLog::Error("EnemySpawner: no lanes");
    } else if (lane < 0 || lane >= static_cast<int>(_enemiesPositions.size())) {
        engine::log::DebugLog::Error("EnemySpawner: no lane " + std::to_string(lane));
        // With three lanes, 5 becomes 2 and -1 becomes 0, so a wrong lane still yields an enemy.
        lane = std::clamp(lane, 0, static_cast<int>(_enemiesPositions.size()) - 1);
    }
    enemy->Init(*_coreGameplayContext, entry.EnemySettings, entry.Position, _hero);
    if (!_enemiesPositions.empty()) {
        // Sets the world position, so the lane nodes need not share the enemy's parent.
        if (auto* node = _enemiesPositions[static_cast<std::size_t>(lane)].Get())
            object->GetTransform().SetPosition(node->GetTransform().Position());
    }
    // Comes last, so the callback gets an enemy that is already initialised and placed.
    if (_enemySpawned) _enemySpawned(enemy.Lock());
}

}  // namespace game
