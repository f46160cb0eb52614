/*
 * Defines the triggers that move the root state machine, with their names as text; a value outside
 * the enum gives an empty name.
 */
#pragma once
#include <string_view>

namespace game {

enum class RootStateMachineTrigger : int { MainMenu = 0, Gameplay = 1 };

inline std::string_view EnumName(RootStateMachineTrigger trigger) {
    switch (trigger) {
        case RootStateMachineTrigger::MainMenu:
            return "MainMenu";
        case RootStateMachineTrigger::Gameplay:
            return "Gameplay";
    }
    return "";
}

}  // namespace game
