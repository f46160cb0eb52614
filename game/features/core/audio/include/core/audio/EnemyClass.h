#pragma once
// EnemyClass: how an enemy fights, which selects its attack and dying sounds.
#include <string_view>

namespace game {

enum class EnemyClass {
    Melee = 0,
    Jumping = 1,
    Distance = 2,
};

std::string_view EnumName(EnemyClass enemyClass);

}  // namespace game
