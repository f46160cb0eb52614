#pragma once
// Internal: a transform's placement as one 2D affine map, built in a single walk up the parents
// (one sine and cosine per level) so the step's syncing stays cheap.
#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine::physics::detail {

// world = M * local + t, with M = [a b; c d]; rotation is the summed z rotation in degrees, as
// Transform::Rotation composes it.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;
    float rotation = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    Vec2 Position() const { return {tx, ty}; }
    float MaxScale() const {
        float sx = std::sqrt(a * a + c * c), sy = std::sqrt(b * b + d * d);
        return sx > sy ? sx : sy;
    }
    // this ∘ child
    Affine Then(const Affine& child) const {
        Affine r;
        r.a = a * child.a + b * child.c;
        r.b = a * child.b + b * child.d;
        r.c = c * child.a + d * child.c;
        r.d = c * child.b + d * child.d;
        r.tx = a * child.tx + b * child.ty + tx;
        r.ty = c * child.tx + d * child.ty + ty;
        r.rotation = rotation + child.rotation;
        return r;
    }
    // A degenerate (zero-scale) map inverts to one that sends everything to the origin, as
    // Transform::InverseTransformPoint does.
    Affine Inverse() const {
        Affine r;
        float det = a * d - b * c;
        if (det == 0) {
            r.a = r.b = r.c = r.d = r.tx = r.ty = 0;
        } else {
            float inv = 1.0f / det;
            r.a = d * inv;
            r.b = -b * inv;
            r.c = -c * inv;
            r.d = a * inv;
            r.tx = -(r.a * tx + r.b * ty);
            r.ty = -(r.c * tx + r.d * ty);
        }
        r.rotation = -rotation;
        return r;
    }
};

inline Affine LocalAffine(const Transform& t) {
    Affine m;
    Vec3 p = t.LocalPosition();
    Vec3 s = t.LocalScale();
    float deg = t.LocalRotation();
    float cs = 1, sn = 0;
    if (deg != 0) {
        float r = deg * kDeg2Rad;
        cs = std::cos(r);
        sn = std::sin(r);
    }
    m.a = cs * s.x;
    m.b = -sn * s.y;
    m.c = sn * s.x;
    m.d = cs * s.y;
    m.tx = p.x;
    m.ty = p.y;
    m.rotation = deg;
    return m;
}

inline Affine WorldAffine(const Transform& t) {
    Affine m = LocalAffine(t);
    for (SceneObject* p = t.Owner().Parent(); p; p = p->Parent()) m = LocalAffine(p->GetTransform()).Then(m);
    return m;
}

inline Affine ParentAffine(const Transform& t) {
    SceneObject* p = t.Owner().Parent();
    return p ? WorldAffine(p->GetTransform()) : Affine{};
}

}  // namespace engine::physics::detail
