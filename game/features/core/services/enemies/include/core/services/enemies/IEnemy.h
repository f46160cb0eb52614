#pragma once
// What the enemies service and the hero's weapons need of an enemy in combat: where it stands, which
// lane it came from, what its kill pays, whether it is dead and how it takes a hit. The enemy
// component implements it; the service holds enemies weakly, so an enemy destroyed without dying
// simply drops out of the queries. Main thread only.
#include "engine/core/Math.h"

namespace game {

class IEnemy {
  public:
    virtual ~IEnemy() = default;
    // World position (x, y) of the enemy's scene node.
    virtual engine::Vec2 WorldPosition() const = 0;
    // Index of the lane the enemy was spawned on.
    virtual int WorldSpawnPos() const = 0;
    virtual int GetCoinsReward() const = 0;
    virtual int GetExperienceReward() const = 0;
    // True once its death has been reported (it stays false while the service handles the kill).
    virtual bool Dead() const = 0;
    // A weapon's hit; ignored by the health of a dead enemy.
    virtual void Damage(int damage) = 0;
};

}  // namespace game
