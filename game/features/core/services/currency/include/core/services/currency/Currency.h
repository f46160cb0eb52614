#pragma once
// Currency: the kinds of balance a run keeps. The values are part of the data format.
#include <string_view>

namespace game {

enum class Currency : int {
    Coins = 812090,
};

constexpr std::string_view EnumName(Currency value) {
    switch (value) {
        case Currency::Coins:
            return "Coins";
    }
    return "";
}

}  // namespace game
