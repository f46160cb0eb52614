#pragma once
// Making tweens. Each function registers a new tween with the running TweenManager (none running:
// std::logic_error) and returns its handle; it first steps in the next tween phase. Values reach
// their targets only through the given setter, so a tween can drive anything: a group's opacity, a
// sprite's colour, a camera's size. Tie the tween to the target's owner (SetOwner) when the setter
// touches an object that may be destroyed first.
//
//   Tween fade = tween::To<float>([&] { return group.Opacity(); }, [&](float v) { group.SetOpacity(v); },
//                                 1.f, 0.3f).SetTimeMode(TimeMode::Realtime).SetOwner(self);
//   co_await fade.AwaitCompletion(token);
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

// The value types a tween interpolates.
template <class T>
concept Tweenable =
    std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3> || std::same_as<T, Color>;

namespace detail {
// A tween of `duration` that calls `capture` once, right before it first applies, and then
// `apply` with the eased progress (0 to 1, beyond for overshooting eases) at every step.
Tween MakeTween(float duration, std::function<void()> capture, std::function<void(float)> apply);

inline float Interpolate(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec2 Interpolate(Vec2 a, Vec2 b, float t) {
    return Vec2::Lerp(a, b, t);
}
inline Vec3 Interpolate(Vec3 a, Vec3 b, float t) {
    return Vec3::Lerp(a, b, t);
}
inline Color Interpolate(Color a, Color b, float t) {
    return Color::Lerp(a, b, t);
}

// Offset of a punch at progress t: `count` swings that die out towards the end; the swings away
// from the punch's direction are scaled by `elasticity`.
float PunchFactor(float t, int vibrato, float elasticity);
// The way points of a shake (start and end at zero offset).
std::vector<Vec3> ShakePoints(Vec3 strength, float duration, float vibrato, float randomness, bool snapping,
                              bool fadeOut);
Vec3 ShakeOffset(const std::vector<Vec3>& points, float t);
}  // namespace detail

// From the getter's value (read when the tween first applies) to `end`.
template <Tweenable T>
Tween To(std::function<std::type_identity_t<T>()> getter, std::function<void(std::type_identity_t<T>)> setter,
         T end, float duration) {
    auto start = std::make_shared<T>();
    return detail::MakeTween(
        duration, [getter = std::move(getter), start] { *start = getter(); },
        [setter = std::move(setter), start, end](float e) { setter(detail::Interpolate(*start, end, e)); });
}

// From `from` to `to`, whatever the value is now.
template <Tweenable T>
Tween FromTo(std::function<void(std::type_identity_t<T>)> setter, T from, T to, float duration) {
    return detail::MakeTween(duration, {}, [setter = std::move(setter), from, to](float e) {
        setter(detail::Interpolate(from, to, e));
    });
}

// A tween that only takes time (for a wait inside a sequence, or to await).
Tween Interval(float seconds);

// Swings the value around its start by up to `punch` and comes back to the start: `vibrato` swings
// (at least one), the swings back scaled by `elasticity` in [0, 1].
template <class T>
requires std::same_as<T, Vec2> || std::same_as<T, Vec3> Tween
Punch(std::function<std::type_identity_t<T>()> getter, std::function<void(std::type_identity_t<T>)> setter,
      T punch, float duration, int vibrato = 10, float elasticity = 1) {
    auto start = std::make_shared<T>();
    return detail::MakeTween(
        duration, [getter = std::move(getter), start] { *start = getter(); },
        [setter = std::move(setter), start, punch, vibrato, elasticity](float e) {
            setter(*start + punch * detail::PunchFactor(e, vibrato, elasticity));
        });
}

struct ShakeOptions {
    // Direction changes per second of the shake (at least one over the whole shake).
    float vibrato = 10;
    // 0 to 180 degrees: how far each direction may stray from the reverse of the last one; 180 is
    // a fully random direction every time.
    float randomness = 90;
    // Rounds the offsets to whole units.
    bool snapping = false;
    // The shake dies down towards the end; otherwise it keeps its strength until it stops.
    bool fadeOut = true;
};

// Shakes the value around its start by up to `strength` per axis (z stays) and ends at the start.
// The directions come from engine::Random, drawn when the shake first applies.
template <class T>
requires std::same_as<T, Vec2> || std::same_as<T, Vec3> Tween
Shake(std::function<std::type_identity_t<T>()> getter, std::function<void(std::type_identity_t<T>)> setter,
      T strength, float duration, ShakeOptions options = {}) {
    struct State {
        T start{};
        std::vector<Vec3> points;
    };
    auto state = std::make_shared<State>();
    Vec3 strength3(strength);
    return detail::MakeTween(
        duration,
        [getter = std::move(getter), state, strength3, duration, options] {
            state->start = getter();
            state->points = detail::ShakePoints(strength3, duration, options.vibrato, options.randomness,
                                                options.snapping, options.fadeOut);
        },
        [setter = std::move(setter), state](float e) {
            Vec3 offset = detail::ShakeOffset(state->points, e);
            if constexpr (std::same_as<T, Vec2>) {
                setter(state->start + offset.xy());
            } else {
                setter(state->start + offset);
            }
        });
}

}  // namespace engine::tween
