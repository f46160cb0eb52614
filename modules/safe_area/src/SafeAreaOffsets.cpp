/*
 * Validity check, text form and per-axis scaling for the four offsets; NaN survives scaling, even
 * by zero, so an invalid value stays recognisable.
 */
#include "safe_area/data/SafeAreaOffsets.h"

#include <cmath>

#include <fmt/format.h>

namespace qmodules::safe_area {

bool SafeAreaOffsets::IsValid() const {
    // Infinity passes this test; only NaN fails it.
    return !std::isnan(left) && !std::isnan(right) && !std::isnan(bottom) && !std::isnan(top);
}

std::string SafeAreaOffsets::ToString() const {
    return fmt::format("(left: {} right: {} bottom: {} top: {}", left, right, bottom, top);
}

SafeAreaOffsets operator*(const SafeAreaOffsets& o, engine::Vec2 v) {
    return {o.left * v.x, o.right * v.x, o.bottom * v.y, o.top * v.y};
}

}  // namespace qmodules::safe_area
