/*
 * Builds tweens that move, rotate, scale, punch or shake a scene object. Each function pairs a
 * getter and a setter for one transform property, passes them to the generic To, Punch or Shake,
 * and makes the object the tween's owner. The accessors hold a handle and look the object up on
 * every call, so a tween may outlive its target.
 */
#include "engine/tween/TransformTweens.h"

namespace engine::tween {
namespace {
// Both functions capture their own copy of the handle, so they stay usable after the factory that
// made them returns.
struct Vec3Property {
    std::function<Vec3()> get;
    std::function<void(Vec3)> set;
};

Vec3Property LocalPosition(Handle<SceneObject> target) {
    // With the target gone the getter yields zero and the setter does nothing.
    return {[target] { return target ? target->GetTransform().LocalPosition() : Vec3{}; },
            [target](Vec3 v) {
                if (auto* o = target.Get()) o->GetTransform().SetLocalPosition(v);
            }};
}

Vec3Property WorldPosition(Handle<SceneObject> target) {
    // Works in world space, unlike LocalPosition, so the two differ as soon as the object has a
    // moved parent.
    return {[target] { return target ? target->GetTransform().Position() : Vec3{}; },
            [target](Vec3 v) {
                if (auto* o = target.Get()) o->GetTransform().SetPosition(v);
            }};
}

Vec3Property LocalScale(Handle<SceneObject> target) {
    return {[target] {
                // The fallback is the neutral scale of one, not zero as for positions.
                return target ? target->GetTransform().LocalScale() : Vec3{1, 1, 1};
            },
            [target](Vec3 v) {
                if (auto* o = target.Get()) o->GetTransform().SetLocalScale(v);
            }};
}

// Ties the tween to its target in one place; a new factory here should return through it as the
// others do.
Tween Owned(Tween tween, const Handle<SceneObject>& target) {
    tween.SetOwner(target);
    return tween;
}
}  // namespace

Tween MoveTo(Handle<SceneObject> target, Vec3 worldPosition, float duration) {
    auto p = WorldPosition(target);
    return Owned(To<Vec3>(p.get, p.set, worldPosition, duration), target);
}

Tween LocalMoveTo(Handle<SceneObject> target, Vec3 localPosition, float duration) {
    auto p = LocalPosition(target);
    return Owned(To<Vec3>(p.get, p.set, localPosition, duration), target);
}

Tween ScaleTo(Handle<SceneObject> target, Vec3 localScale, float duration) {
    auto p = LocalScale(target);
    return Owned(To<Vec3>(p.get, p.set, localScale, duration), target);
}

Tween ScaleTo(Handle<SceneObject> target, float uniformScale, float duration) {
    // The factor goes to all three axes, z included, and the vector overload does the rest.
    return ScaleTo(std::move(target), Vec3{uniformScale, uniformScale, uniformScale}, duration);
}

Tween LocalRotateTo(Handle<SceneObject> target, float degrees, float duration) {
    // Degrees go to To as given: nothing here wraps them to one turn or picks the shorter way
    // round.
    return Owned(To<float>([target] { return target ? target->GetTransform().LocalRotation() : 0.f; },
                           [target](float v) {
                               if (auto* o = target.Get()) o->GetTransform().SetLocalRotation(v);
                           },
                           degrees, duration),
                 target);
}

// Takes an offset strength rather than an end value; vibrato and elasticity are passed on
// unchanged, without range checks here.
Tween PunchScale(Handle<SceneObject> target, Vec3 punch, float duration, int vibrato, float elasticity) {
    auto p = LocalScale(target);
    return Owned(Punch<Vec3>(p.get, p.set, punch, duration, vibrato, elasticity), target);
}

Tween PunchLocalPosition(Handle<SceneObject> target, Vec3 punch, float duration, int vibrato,
                         float elasticity) {
    auto p = LocalPosition(target);
    return Owned(Punch<Vec3>(p.get, p.set, punch, duration, vibrato, elasticity), target);
}

Tween ShakeLocalPosition(Handle<SceneObject> target, Vec3 strength, float duration, ShakeOptions options) {
    auto p = LocalPosition(target);
    return Owned(Shake<Vec3>(p.get, p.set, strength, duration, options), target);
}

}  // namespace engine::tween
