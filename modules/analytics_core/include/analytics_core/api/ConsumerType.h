#pragma once
// ConsumerType: the outside analytics services as a bit set. A proxy's key is one single-bit value;
// a target set is any combination. The integer value is part of the stored format of deferred
// events.
#include <cstdint>
#include <string_view>

namespace qmodules::analytics_core {

enum class ConsumerType : std::int32_t { Attribution = 1, ProductAnalytics = 2, AppAnalytics = 4, All = -1 };

constexpr ConsumerType operator|(ConsumerType a, ConsumerType b) {
    return static_cast<ConsumerType>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr ConsumerType operator&(ConsumerType a, ConsumerType b) {
    return static_cast<ConsumerType>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
// True when the two sets have at least one service in common.
constexpr bool SharesBit(ConsumerType a, ConsumerType b) {
    return (static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b)) != 0;
}

// The name of a named value; empty for other combinations.
inline std::string_view EnumName(ConsumerType type) {
    switch (type) {
        case ConsumerType::Attribution:
            return "Attribution";
        case ConsumerType::ProductAnalytics:
            return "ProductAnalytics";
        case ConsumerType::AppAnalytics:
            return "AppAnalytics";
        case ConsumerType::All:
            return "All";
    }
    return {};
}

}  // namespace qmodules::analytics_core
