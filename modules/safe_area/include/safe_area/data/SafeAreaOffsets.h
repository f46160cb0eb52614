#pragma once
// SafeAreaOffsets: how far an element keeps from each side of the screen, in screen pixels or in
// the element's own units. Plain value; NaN marks an offset that could not be computed.
#include <limits>
#include <string>

#include "engine/core/Math.h"

namespace qmodules::safe_area {

struct SafeAreaOffsets {
    float left = 0;
    float right = 0;
    float bottom = 0;
    float top = 0;

    // True when none of the four is NaN.
    bool IsValid() const;
    // "(left: {0} right: {1} bottom: {2} top: {3}" (no closing parenthesis).
    std::string ToString() const;

    static SafeAreaOffsets Invalid() {
        constexpr float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan, nan};
    }
};

// Scales left and right by v.x, bottom and top by v.y.
SafeAreaOffsets operator*(const SafeAreaOffsets& offsets, engine::Vec2 v);

}  // namespace qmodules::safe_area
