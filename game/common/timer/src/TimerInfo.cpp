/*
 * Maps a timer duration type to its display name.
 */
#include "timer/TimerInfo.h"

namespace game {

std::string_view EnumName(TimerDurationType value) {
    switch (value) {
        case TimerDurationType::Finite:
            return "Finite";
        case TimerDurationType::Infinite:
            return "Infinite";
    }
    // A value outside the enumerators gives an empty view.
    return {};
}

}  // namespace game
