#include "core/level/characters/HeroMovementController.h"

#include <algorithm>

#include "core/context/CoreGameplayContext.h"
#include "core/level/characters/CharacterLayers.h"
#include "core/level/characters/Enemy.h"
#include "core/services/enemies/EnemiesService.h"
#include "core/services/hero/HeroService.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace game {

void HeroMovementController::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Enemies are all the trigger may meet; balls falling past never hold the hero.
    if (auto* world = engine::physics::PhysicsWorld::Find(GetScene()))
        world->SetLayerMask(character_layers::kHeroMovementTrigger, 1u << character_layers::kEnemies);
    _heroService = context.HeroService();
    _enemiesService = context.EnemiesService();
    if (_enemiesService) {
        _enemyDeadSubscription = _enemiesService->EnemyDead.Add(
            [this](const std::shared_ptr<IEnemy>& enemy) { OnEnemyDead(enemy); });
    }
}

void HeroMovementController::OnTriggerEnter(const engine::Collision& contact) {
    auto* other = contact.other.Get();
    auto enemy = other ? other->GetComponentInParent<Enemy>() : engine::Handle<Enemy>();
    // Only enemies reach the trigger; a dead one (its death was announced before its contact was
    // delivered) would otherwise hold the hero for the rest of the run, as would a second collider.
    if (!enemy || enemy->Dead()) return;
    if (std::find(_enemiesInMovementRange.begin(), _enemiesInMovementRange.end(), enemy) !=
        _enemiesInMovementRange.end())
        return;
    _enemiesInMovementRange.push_back(enemy);
    UpdateMovingState();
}

void HeroMovementController::OnEnemyDead(const std::shared_ptr<IEnemy>& enemy) {
    auto it = std::find_if(_enemiesInMovementRange.begin(), _enemiesInMovementRange.end(),
                           [&](const engine::Handle<Enemy>& e) { return e.Get() == enemy.get(); });
    if (it == _enemiesInMovementRange.end()) return;
    _enemiesInMovementRange.erase(it);
    DropGone();
    UpdateMovingState();
}

void HeroMovementController::OnUpdate() {
    if (DropGone()) UpdateMovingState();
}

bool HeroMovementController::DropGone() {
    return std::erase_if(_enemiesInMovementRange, [](const engine::Handle<Enemy>& e) {
               const Enemy* enemy = e.Get();
               return !enemy || enemy->Dead();
           }) > 0;
}

void HeroMovementController::UpdateMovingState() {
    if (_heroService) _heroService->ChangeHeroSpeed(_enemiesInMovementRange.empty());
}

void HeroMovementController::OnDestroy() {
    _enemyDeadSubscription.Dispose();
}

}  // namespace game
