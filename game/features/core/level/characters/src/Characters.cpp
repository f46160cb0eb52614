/*
 * Hero keeps the context's hero service for later use, while EnemySpawner only notes that it was
 * initialised.
 */
#include "core/context/CoreGameplayContext.h"
#include "core/level/characters/EnemySpawner.h"
#include "core/level/characters/Hero.h"

namespace game {

void Hero::Init(const CoreGameplayContext& context) {
    _heroService = context.HeroService();
}

void EnemySpawner::Init(const CoreGameplayContext& /*context*/) {
    _initialised = true;
}

}  // namespace game
