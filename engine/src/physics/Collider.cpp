/*
 * Gives an object a shape in the physics world, on the nearest Body at or above it or else on a
 * static body of its own. _wantsShape remembers whether the collider is shown; a setter rebuilds
 * the shape while it is set and otherwise just stores the value. Attach runs on show, on a rebuild
 * and when the Body is shown, and does nothing if the shape already sits on the right body.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "Pose.h"
#include "engine/core/SceneObject.h"
#include "engine/log/DebugLog.h"
#include "engine/physics/Body.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::physics {

PhysicsWorld* Collider::World() const {
    return PhysicsWorld::Find(GetScene());
}

Body* Collider::FindBody() const {
    for (SceneObject* o = &Owner(); o; o = o->Parent()) {
        if (auto* b = o->GetComponentPtr<Body>()) return b;
    }
    return nullptr;
}

ColliderId Collider::Id() const {
    PhysicsWorld* w = World();
    return w && w->IsValid(_id) ? _id : ColliderId{};
}

Handle<Body> Collider::AttachedBody() const {
    PhysicsWorld* w = World();
    Body* body = FindBody();
    // Reports a body only if the simulated attachment agrees with the object hierarchy, which may
    // have changed since the shape was attached.
    if (!w || !body || !w->IsValid(_id) || !(w->GetColliderBody(_id) == body->Id())) return {};
    return body->Self<Body>();
}

void Collider::SetTrigger(bool isTrigger) {
    _isTrigger = isTrigger;
    ShapeChanged();
}

void Collider::SetMaterial(const PhysicsMaterial& material) {
    _material = material;
    ShapeChanged();
}

void Collider::SetDensity(float density) {
    _density = density;
    ShapeChanged();
}

void Collider::SetOffset(Vec2 offset) {
    _offset = offset;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (_wantsShape) Rebuild();
}

void Collider::Rebuild() {
    PhysicsWorld* w = World();
    if (!w || !_wantsShape) return;
    // Removed first, because Attach returns early while a valid shape sits on the same body.
    RemoveShape(*w);
    Attach();
}

void Collider::OnShow() {
    _wantsShape = true;
    Attach();
}

void Collider::OnHide() {
    _wantsShape = false;
    Detach();
}

void Collider::OnDestroy() {
    // Cleared so that a Body shown later does not attach this collider again.
    _wantsShape = false;
    Detach();
}

void Collider::Attach() {
    PhysicsWorld* w = World();
    if (!w) {
        log::DebugLog::Warning("Collider on '" + Owner().Name() +
                               "': the scene has no physics world; it collides with nothing");
        return;
    }
    Body* body = FindBody();
    BodyId target;
    const Transform* bodyTransform;
    if (body) {
        if (!body->IsActiveAndEnabled() || !w->IsValid(body->_id)) {
            RemoveShape(*w);  // the body attaches it when it is shown
            return;
        }
        target = body->_id;
        bodyTransform = &body->GetTransform();
    } else {
        // The static body is kept across rebuilds, so changing a setting replaces just the shape.
        if (!w->IsValid(_ownBody)) {
            BodyDef def;
            def.type = BodyType::Static;
            def.transform = &GetTransform();
            def.component = weak_from_this();
            _ownBody = w->CreateBody(def);
        }
        target = _ownBody;
        bodyTransform = &GetTransform();
    }
    if (w->IsValid(_id) && _attachedBody == target) return;
    RemoveShape(*w);

    // The shape goes into the body's frame through both transforms, so that it sits where the
    // objects are even when the body has not caught up with a move yet.
    detail::Affine shapeToWorld = detail::WorldAffine(GetTransform());
    detail::Affine bodyPose = detail::WorldAffine(*bodyTransform);
    // Undoes the body's position and rotation. With the body at (10, 0) turned 90 degrees, the
    // world point (10, 2) differs by (0, 2) and becomes (2, 0) in its frame. Scale is not undone,
    // so the shape keeps its world size.
    float r = -bodyPose.rotation * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    auto toBody = [&](Vec2 local) {
        Vec2 world = shapeToWorld.Apply(local + _offset);
        Vec2 d = world - bodyPose.Position();
        return Vec2{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
    };
    ColliderDef def;
    def.shape = DescribeShape();
    if (def.shape.type == ShapeType::Circle) {
        def.shape.center = toBody(def.shape.center);
        // The shape has a single radius, so uneven scaling cannot turn it into an ellipse.
        def.shape.radius *= shapeToWorld.MaxScale();
    }
    for (Vec2& p : def.shape.points) p = toBody(p);
    def.material = _material;
    def.density = _density;
    def.isTrigger = _isTrigger;
    def.layer = Owner().Layer();
    def.component = weak_from_this();
    _id = w->CreateCollider(target, def);
    _attachedBody = target;
    // The collider now belongs to a real Body, so the static body it used before is no longer
    // needed.
    if (body && w->IsValid(_ownBody)) {
        w->DestroyBody(_ownBody);
        _ownBody = {};
    }
}

void Collider::RemoveShape(PhysicsWorld& world) {
    if (world.IsValid(_id)) world.DestroyCollider(_id);
    _id = {};
    _attachedBody = {};
}

void Collider::Detach() {
    PhysicsWorld* w = World();
    if (!w) return;
    RemoveShape(*w);
    if (w->IsValid(_ownBody)) w->DestroyBody(_ownBody);
    _ownBody = {};
}

}  // namespace engine::physics
