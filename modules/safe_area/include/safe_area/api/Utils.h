#pragma once
// Safe-area arithmetic over the engine's screen: the distance from each screen side to the safe
// area, in pixels, and the same in an element's own units.
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "safe_area/data/SafeAreaOffsets.h"

namespace qmodules::safe_area {

class Utils {
  public:
    // In screen pixels (origin at the lower-left corner). Right and top are clamped at 0; left and
    // bottom are taken as the screen reports them.
    static SafeAreaOffsets GetSafeAreaOffsets();
    // In the units of the element `transform` below `rootCanvas`. Invalid (NaN) offsets when the
    // canvas's world scale or scale factor is zero, since no conversion exists then.
    static SafeAreaOffsets GetScaledSafeAreaOffsets(const engine::ui::Canvas& rootCanvas,
                                                    const engine::Transform& transform);
};

}  // namespace qmodules::safe_area
