/*
 * Turns weapon and enemy sound keys into their enumerator names; the views point at string
 * literals, so they stay valid for the whole run.
 */
#include "core/audio/EnemyClass.h"
#include "core/audio/HeroEquipmentType.h"

namespace game {

std::string_view EnumName(HeroEquipmentType type) {
    switch (type) {
        case HeroEquipmentType::MagicWand:
            return "MagicWand";
        case HeroEquipmentType::Javelin:
            return "Javelin";
        case HeroEquipmentType::PoisonVial:
            return "PoisonVial";
        case HeroEquipmentType::Shuriken:
            return "Shuriken";
        case HeroEquipmentType::Sword:
            return "Sword";
    }
    // Only a value outside the enumerators, such as a cast from 7, gets this empty view.
    return {};
}

std::string_view EnumName(EnemyClass enemyClass) {
    switch (enemyClass) {
        case EnemyClass::Melee:
            return "Melee";
        case EnemyClass::Jumping:
            return "Jumping";
        case EnemyClass::Distance:
            return "Distance";
    }
    return {};
}

}  // namespace game
