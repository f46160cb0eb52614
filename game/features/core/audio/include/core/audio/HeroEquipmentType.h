#pragma once
// HeroEquipmentType: the sound keys of the hero's weapons. Only the sound tables use it; the
// weapons' configuration has its own EquipmentType. The heal potion's sounds are `Shuriken`.
#include <string_view>

namespace game {

enum class HeroEquipmentType {
    MagicWand = 0,
    Javelin = 1,
    PoisonVial = 2,
    Shuriken = 3,
    Sword = 4,
};

std::string_view EnumName(HeroEquipmentType type);

}  // namespace game
