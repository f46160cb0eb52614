#pragma once
// Tweens of a scene object's transform. Each is tied to the object (it dies with it) and does
// nothing once the object is gone.
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"

namespace engine::tween {

Tween MoveTo(Handle<SceneObject> target, Vec3 worldPosition, float duration);
Tween LocalMoveTo(Handle<SceneObject> target, Vec3 localPosition, float duration);
Tween ScaleTo(Handle<SceneObject> target, Vec3 localScale, float duration);
Tween ScaleTo(Handle<SceneObject> target, float uniformScale, float duration);
Tween LocalRotateTo(Handle<SceneObject> target, float degrees, float duration);
Tween PunchScale(Handle<SceneObject> target, Vec3 punch, float duration, int vibrato = 10,
                 float elasticity = 1);
Tween PunchLocalPosition(Handle<SceneObject> target, Vec3 punch, float duration, int vibrato = 10,
                         float elasticity = 1);
Tween ShakeLocalPosition(Handle<SceneObject> target, Vec3 strength, float duration,
                         ShakeOptions options = {});

}  // namespace engine::tween
