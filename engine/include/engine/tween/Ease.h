#pragma once
// Easing curves: map a tween's linear progress in [0, 1] to the progress of its value. Every curve
// starts at 0 and ends at 1; the back curves overshoot in between.
#include <string_view>

namespace engine::tween {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
};

float Evaluate(Ease ease, float t);
std::string_view EnumName(Ease ease);

}  // namespace engine::tween
