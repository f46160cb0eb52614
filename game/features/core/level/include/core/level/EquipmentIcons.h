#pragma once
// The equipment icons: one procedural picture for each kind of equipment at each level from 1 to
// kIconLevels, in the game's palette. A badge behind the weapon shows the level's tier (steel, teal,
// gold, then the last level's violet) and as many pips as the level's step within its tier, so no
// two levels of a kind look alike. The icons are sprites of the asset catalogue under Key(type,
// level), which the shipped EquipmentVisualsSettings name; Register adds them to the catalogue (the
// level's registration library does it at start-up). Main thread only.
#include <string>

#include "config/generated/EquipmentType.h"
#include "engine/render/Sprite.h"

namespace game::equipment_icons {

inline constexpr int kIconLevels = 10;
// Size of an icon's image, in pixels, and its natural size in world units.
inline constexpr int kIconPixels = 40;
inline constexpr float kIconWorldSize = 0.45f;

// "Equipment/<kind>_<level>", such as "Equipment/MagicWand_3".
std::string Key(config::EquipmentType type, int level);
// The icon, painted on first use and then shared (levels below 1 give level 1's, above
// kIconLevels the last one's).
engine::render::SpritePtr Icon(config::EquipmentType type, int level);
// Registers every kind's icons for levels 1 to kIconLevels in the asset catalogue.
void Register();

}  // namespace game::equipment_icons
