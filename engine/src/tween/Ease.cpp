/*
 * Maps linear progress t to eased progress with one closed formula per curve, and maps curve
 * values to their names. Both functions are stateless.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine::tween {
namespace {
constexpr float kPi = 3.14159265358979f;
// Sets how far the Back curves leave the 0 to 1 range: InBack dips to about -0.1 near t = 0.42,
// and OutBack mirrors it, peaking near 1.1 at t = 0.58.
constexpr float kBack = 1.70158f;
}  // namespace

float Evaluate(Ease ease, float t) {
    // Clamping first makes both ends exact, with no rounding left over from the formulas.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // The halves meet at 0.5: 2 * 0.25 and -1 + 3 * 0.5 both give 0.5.
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            // Shifting t to the range -1 to 0 mirrors InCubic: t = 0.5 gives u = -0.5 and -0.125 +
            // 1 = 0.875.
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            // For t = 0.75, u is -0.5 and the result 0.5 * -0.125 + 1 = 0.9375.
            float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return 0.5f * (1 - std::cos(kPi * t));
        case Ease::InBack:
            return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((kBack + 1) * u + kBack) + 1;
        }
    }
    // Reached only by a value outside the listed curves, which then acts as linear.
    return t;
}

std::string_view EnumName(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InSine:
            return "InSine";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
    }
    return "Unknown";
}

}  // namespace engine::tween
