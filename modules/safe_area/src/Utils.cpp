/*
 * Measures the gaps between the screen and its safe area in pixels, then multiplies them by a
 * per-axis factor built from the element's scale, the canvas's scale and the canvas's scale
 * factor.
 */
#include "safe_area/api/Utils.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Screen.h"

namespace qmodules::safe_area {
namespace {
bool Usable(float divisor) {
    return divisor != 0 && std::isfinite(divisor);
}
}  // namespace

SafeAreaOffsets Utils::GetSafeAreaOffsets() {
    engine::render::RectF safe = engine::ui::Screen::SafeArea();
    auto width = static_cast<float>(engine::ui::Screen::Width());
    auto height = static_cast<float>(engine::ui::Screen::Height());
    // On a screen 1000 wide, a safe area starting at 50 and 900 wide leaves 1000 - 950 = 50 on the
    // right.
    return {safe.x, std::max(width - (safe.width + safe.x), 0.0f), safe.y,
            std::max(height - (safe.height + safe.y), 0.0f)};
}

SafeAreaOffsets Utils::GetScaledSafeAreaOffsets(const engine::ui::Canvas& rootCanvas,
                                                const engine::Transform& transform) {
    engine::Vec2 element = transform.LossyScale();
    engine::Vec2 canvas = rootCanvas.GetTransform().LossyScale();
    float factor = rootCanvas.ScaleFactor();
    // A zero scale would turn the conversion into an infinity (or 0 / 0): no usable insets exist.
    if (!Usable(canvas.x) || !Usable(canvas.y) || !Usable(factor)) return SafeAreaOffsets::Invalid();
    // An element at the canvas's own world scale has ratio 1, so with a scale factor of 2 a gap of
    // 88 pixels becomes 44 units.
    engine::Vec2 scale{element.x / canvas.x / factor, element.y / canvas.y / factor};
    return GetSafeAreaOffsets() * scale;
}

}  // namespace qmodules::safe_area
