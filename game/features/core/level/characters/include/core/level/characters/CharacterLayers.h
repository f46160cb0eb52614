#pragma once
// Physics layers of the combat area. Balls (PachinkoBall::kLayer) meet neither; enemies do not
// meet each other, so only the hero's movement trigger sees them.
namespace game::character_layers {

inline constexpr int kEnemies = 9;
inline constexpr int kHeroMovementTrigger = 10;

}  // namespace game::character_layers
