/*
 * Slides a node back and forth along local x between its start position and _distance away, at
 * constant speed.
 */
#include "core/level/PachinkoHorizontalMover.h"

#include <cmath>

#include "engine/core/Time.h"

namespace game {

// Folds a growing phase into 0..1 and back: 0.75 stays 0.75, 1.25 becomes 0.75, and -0.5 wraps to
// 1.5 and gives 0.5.
float PachinkoHorizontalMover::PingPong(float phase) {
    float p = std::fmod(phase, 2.0f);
    if (p < 0) p += 2.0f;
    return p <= 1.0f ? p : 2.0f - p;
}

engine::SceneObject* PachinkoHorizontalMover::Node() const {
    return _movedNode ? _movedNode.Get() : &Owner();
}

void PachinkoHorizontalMover::OnStart() {
    _startX = Node()->GetTransform().LocalPosition().x;
    // Time for one way: distance 3 at speed 1.5 takes 2 seconds. The sign of _distance sets only
    // the direction.
    _duration = std::fabs(_distance) / _speed;
}

void PachinkoHorizontalMover::OnUpdate() {
    _timer += engine::Time::DeltaTime();
    float p = PingPong(_timer / _duration);
    auto& t = Node()->GetTransform();
    auto local = t.LocalPosition();
    local.x = _startX + _distance * p;
    t.SetLocalPosition(local);
}

}  // namespace game
