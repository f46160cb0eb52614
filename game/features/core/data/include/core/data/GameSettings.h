#pragma once
// GameSettings: the run's tuning values, a settings asset ("class": "GameSettings"). Read-only after
// loading; the JSON members carry the field names without the leading underscore ("initialCoins",
// "breakablePegNeededCollisions", ...). A fresh asset holds 100 initial coins and a breakable-peg
// cooldown of 10 s; every other value is 0 until the asset sets it.
#include <cstdint>

#include "engine/assets/SettingsAsset.h"

namespace game {

class GameSettings final : public engine::assets::SettingsAsset {
  public:
    // Coins at the start of a run.
    int InitialCoins() const { return _initialCoins; }
    // Hits a breakable peg takes before it breaks.
    int BreakablePegNeededCollisions() const { return _breakablePegNeededCollisions; }
    // Seconds a broken peg stays away.
    int BreakablePegCooldown() const { return _breakablePegCooldown; }
    // Hits that fill the bonus counter.
    int BonusNeededCollisions() const { return _bonusNeededCollisions; }
    // Base reward of the full bonus counter, in balls.
    int BonusCoinsReward() const { return _bonusCoinsReward; }
    // Seconds after the bonus reward before the counter resets.
    int BonusCooldown() const { return _bonusCooldown; }
    // Camera shake on a bonus-counter hit: magnitude (world units) and length (seconds).
    float BonusCollisionShakeStrenght() const { return _bonusCollisionShakeStrenght; }
    float BonusCollisionShakeDuration() const { return _bonusCollisionShakeDuration; }
    // Camera shake when the bonus counter breaks.
    float BonusBreakShakeStrenght() const { return _bonusBreakShakeStrenght; }
    float BonusBreakShakeDuration() const { return _bonusBreakShakeDuration; }
    // The hero's walking speed, world units per second.
    float HeroMovementSpeed() const { return _heroMovementSpeed; }
    // Height of the ball spawner, world units.
    float SpawnYPosition() const { return _spawnYPosition; }
    // Swing limits of the launch arrow, degrees.
    float SpawnMinRotation() const { return _spawnMinRotation; }
    float SpawnMaxRotation() const { return _spawnMaxRotation; }
    // Swing speed of the launch arrow, degrees per second.
    float SpawnDirectionRotationSpeed() const { return _spawnDirectionRotationSpeed; }
    // Pause of the arrow after a launch, seconds.
    float SpawnDirectionRotationCooldown() const { return _spawnDirectionRotationCooldown; }
    // Launch speed of a ball, world units per second.
    float InitialBallSpeed() const { return _initialBallSpeed; }
    // Least time between two launches from the button, seconds.
    float SpawnButtonCooldown() const { return _spawnButtonCooldown; }
    // Balls made ready when the run starts.
    int SpawnerInitialBallsAmount() const { return _spawnerInitialBallsAmount; }
    // Most balls in play at once.
    int MaxBallsAmount() const { return _maxBallsAmount; }

    // Throws std::runtime_error (from the JSON library's type checks) for a member of the wrong type.
    void Deserialize(const nlohmann::json& fields) override;

  private:
    int _initialCoins = 100;
    int _breakablePegNeededCollisions = 0;
    int _breakablePegCooldown = 10;
    int _bonusNeededCollisions = 0;
    int _bonusCoinsReward = 0;
    int _bonusCooldown = 0;
    float _bonusCollisionShakeStrenght = 0.0f;
    float _bonusCollisionShakeDuration = 0.0f;
    float _bonusBreakShakeStrenght = 0.0f;
    float _bonusBreakShakeDuration = 0.0f;
    float _heroMovementSpeed = 0.0f;
    float _spawnYPosition = 0.0f;
    float _spawnMinRotation = 0.0f;
    float _spawnMaxRotation = 0.0f;
    float _spawnDirectionRotationSpeed = 0.0f;
    float _spawnDirectionRotationCooldown = 0.0f;
    float _initialBallSpeed = 0.0f;
    float _spawnButtonCooldown = 0.0f;
    int _spawnerInitialBallsAmount = 0;
    int _maxBallsAmount = 0;
};

}  // namespace game
