/*
 * Copies the run's tuning values from the JSON members of a settings file into the fields behind
 * the getters. Each value is read on its own, so a file needs to list only those that differ from
 * the defaults.
 */
#include "core/data/GameSettings.h"

namespace game {

// A member that is absent keeps the value the field already holds: on a fresh asset
// {"maxBallsAmount": 7} sets that limit and leaves the initial coins at 100. Keys must match
// letter for letter, including the spelling "Strenght".
void GameSettings::Deserialize(const nlohmann::json& fields) {
    using engine::assets::ReadField;
    ReadField(fields, "initialCoins", _initialCoins);
    ReadField(fields, "breakablePegNeededCollisions", _breakablePegNeededCollisions);
    ReadField(fields, "breakablePegCooldown", _breakablePegCooldown);
    ReadField(fields, "bonusNeededCollisions", _bonusNeededCollisions);
    ReadField(fields, "bonusCoinsReward", _bonusCoinsReward);
    ReadField(fields, "bonusCooldown", _bonusCooldown);
    ReadField(fields, "bonusCollisionShakeStrenght", _bonusCollisionShakeStrenght);
    ReadField(fields, "bonusCollisionShakeDuration", _bonusCollisionShakeDuration);
    ReadField(fields, "bonusBreakShakeStrenght", _bonusBreakShakeStrenght);
    ReadField(fields, "bonusBreakShakeDuration", _bonusBreakShakeDuration);
    ReadField(fields, "heroMovementSpeed", _heroMovementSpeed);
    ReadField(fields, "spawnYPosition", _spawnYPosition);
    ReadField(fields, "spawnMinRotation", _spawnMinRotation);
    ReadField(fields, "spawnMaxRotation", _spawnMaxRotation);
    ReadField(fields, "spawnDirectionRotationSpeed", _spawnDirectionRotationSpeed);
    ReadField(fields, "spawnDirectionRotationCooldown", _spawnDirectionRotationCooldown);
    ReadField(fields, "initialBallSpeed", _initialBallSpeed);
    ReadField(fields, "spawnButtonCooldown", _spawnButtonCooldown);
    ReadField(fields, "spawnerInitialBallsAmount", _spawnerInitialBallsAmount);
    ReadField(fields, "maxBallsAmount", _maxBallsAmount);
}

}  // namespace game
