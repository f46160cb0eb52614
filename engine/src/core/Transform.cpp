#include "engine/core/Transform.h"

#include <cmath>

#include "engine/core/SceneObject.h"

namespace engine {
namespace {
// Positive angles turn x towards y: (1, 0) by 90 degrees gives (0, 1).
Vec2 Rotate(Vec2 v, float degrees) {
    if (degrees == 0) return v;  // most objects are not turned: no trigonometry for them
    float r = degrees * kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

const Transform* Transform::ParentTransform() const {
    SceneObject* p = _owner.Parent();
    return p ? &p->GetTransform() : nullptr;
}

// Composing a point or a vector up the parents is a loop, level by level in the order (and so to
// the floating-point results) that composing each level through its parent gives.
Vec2 Transform::TransformVector(Vec2 local) const {
    Vec2 v = local;
    for (const Transform* t = this; t; t = t->ParentTransform())
        v = Rotate({v.x * t->_localScale.x, v.y * t->_localScale.y}, t->_localRotation);
    return v;
}

Vec2 Transform::TransformPoint(Vec2 local) const {
    Vec2 v = local;
    for (const Transform* t = this; t; t = t->ParentTransform())
        v = Rotate({v.x * t->_localScale.x, v.y * t->_localScale.y}, t->_localRotation) +
            t->_localPosition.xy();
    return v;
}

// Undoes TransformPoint in reverse, outermost parent first: (5, 2) above goes back to (0, 2), (2,
// 0) and (1, 0). An axis scaled to zero yields 0 instead of a division by zero.
Vec2 Transform::InverseTransformPoint(Vec2 world) const {
    const Transform* p = ParentTransform();
    Vec2 v = p ? p->InverseTransformPoint(world) : world;
    v = Rotate(v - _localPosition.xy(), -_localRotation);
    return {_localScale.x != 0 ? v.x / _localScale.x : 0, _localScale.y != 0 ? v.y / _localScale.y : 0};
}

float Transform::WorldZ() const {
    const Transform* p = ParentTransform();
    return p ? p->WorldZ() + _localPosition.z : _localPosition.z;
}

Vec3 Transform::Position() const {
    const Transform* p = ParentTransform();
    if (!p) return _localPosition;
    Vec2 xy = p->TransformPoint(_localPosition.xy());
    // z on its own walk up: asking the parent for its whole position would walk the chain once per level.
    return {xy.x, xy.y, p->WorldZ() + _localPosition.z};
}

void Transform::SetPosition(Vec3 world) {
    const Transform* p = ParentTransform();
    if (!p) {
        SetLocalPosition(world);
        return;
    }
    Vec2 local = p->InverseTransformPoint(world.xy());
    SetLocalPosition({local.x, local.y, world.z - p->WorldZ()});
}

float Transform::Rotation() const {
    const Transform* p = ParentTransform();
    return p ? p->Rotation() + _localRotation : _localRotation;
}

// For 90 in the world under a parent at 30, the local rotation becomes 60. Sums are not wrapped to
// one turn.
void Transform::SetRotation(float worldDegrees) {
    const Transform* p = ParentTransform();
    SetLocalRotation(p ? worldDegrees - p->Rotation() : worldDegrees);
}

Vec2 Transform::LossyScale() const {
    const Transform* p = ParentTransform();
    Vec2 s{_localScale.x, _localScale.y};
    if (!p) return s;
    Vec2 ps = p->LossyScale();
    return {s.x * ps.x, s.y * ps.y};
}

}  // namespace engine
