#pragma once
// The builders of the combat area's characters, all procedural, in the game's palette:
//  - BuildHero: the hero with its movement trigger, health bar and five weapons (wand, javelin,
//    poison vial, sword, heal potion, in that order), each with its projectile and hit effects; a
//    weapon's range counts from its node, and the long-range weapons' nodes stand behind the hero so
//    that none reaches an enemy before it is wholly on screen;
//  - BuildEnemy: one enemy template per EnemyType, registered under EnemyTemplateKey(type) (the
//    shipped EnemiesVisualsSettings names those keys). Each has its Enemy (with its EnemyClass),
//    a trigger on character_layers::kEnemies, an animator, a hurt flasher and a health bar; the
//    goblin boss is the largest and carries two colliders.
#include <string>

#include "config/generated/EnemyType.h"
#include "core/level/characters/Hero.h"
#include "engine/core/Scene.h"

namespace game {

// The hero at `position` (its feet) under `parent`.
engine::Handle<Hero> BuildHero(engine::Scene& scene, engine::SceneObject* parent, engine::Vec2 position);

// "EyeballEnemy", "GoblinEnemy", ...; empty for None.
std::string EnemyTemplateKey(config::EnemyType type);
// The enemy's root object (its feet at the origin); null for None.
engine::Handle<engine::SceneObject> BuildEnemy(engine::Scene& scene, engine::SceneObject* parent,
                                               config::EnemyType type);

}  // namespace game
