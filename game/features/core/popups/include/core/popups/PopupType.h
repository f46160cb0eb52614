#pragma once
// PopupType: which popup a request names. The values are set per popup in the templates and are part
// of the data format.
#include <string_view>

namespace game {

enum class PopupType : int {
    Unknown = 0,
    Settings = 948724,
    Lose = 287473,
    Win = 946532,
    Perks = 923864,
};

constexpr std::string_view EnumName(PopupType value) {
    switch (value) {
        case PopupType::Unknown:
            return "Unknown";
        case PopupType::Settings:
            return "Settings";
        case PopupType::Lose:
            return "Lose";
        case PopupType::Win:
            return "Win";
        case PopupType::Perks:
            return "Perks";
    }
    return "";
}

}  // namespace game
