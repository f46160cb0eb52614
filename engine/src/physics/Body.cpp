/*
 * Lets game code configure and move one simulated body. Setters store the value in _def and pass
 * it on if the body exists, so settings made earlier take effect when the first OnShow creates it.
 * Hiding disables the body and destroying removes it. Getters prefer the simulated state and fall
 * back to the stored values or the transform.
 */
#include "engine/physics/Body.h"

#include <box2d/box2d.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/log/DebugLog.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::physics {

Body::Body(BodyType type) {
    _def.type = type;
}

PhysicsWorld* Body::LiveWorld() const {
    // The lifetime token is tested before the pointer is followed, because _world dangles once the
    // world is gone. A world that has shut down counts as gone too.
    return _world && !_worldLifetime.expired() && _world->IsValid(_id) ? _world : nullptr;
}

b2Body* Body::LiveBody() const {
    return _world && !_worldLifetime.expired() ? _world->NativeBody(_id) : nullptr;
}

void Body::SetType(BodyType type) {
    _def.type = type;
    if (auto* w = LiveWorld()) w->SetBodyType(_id, type);
}

Vec2 Body::Velocity() const {
    if (const b2Body* b = LiveBody()) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
    // Without a live body this is the velocity last requested, not the last one simulated.
    return _def.velocity;
}

void Body::SetVelocity(Vec2 velocity) {
    _def.velocity = velocity;
    if (auto* w = LiveWorld()) w->SetVelocity(_id, velocity);
}

float Body::AngularVelocity() const {
    auto* w = LiveWorld();
    return w ? w->GetAngularVelocity(_id) : _def.angularVelocity;
}

void Body::SetAngularVelocity(float degreesPerSecond) {
    _def.angularVelocity = degreesPerSecond;
    if (auto* w = LiveWorld()) w->SetAngularVelocity(_id, degreesPerSecond);
}

void Body::SetGravityScale(float scale) {
    _def.gravityScale = scale;
    if (auto* w = LiveWorld()) w->SetGravityScale(_id, scale);
}

void Body::SetBullet(bool bullet) {
    _def.bullet = bullet;
    if (auto* w = LiveWorld()) w->SetBullet(_id, bullet);
}

void Body::SetFixedRotation(bool fixed) {
    _def.fixedRotation = fixed;
    if (auto* w = LiveWorld()) w->SetFixedRotation(_id, fixed);
}

void Body::SetDamping(float linear, float angular) {
    _def.linearDamping = linear;
    _def.angularDamping = angular;
    if (auto* w = LiveWorld()) w->SetDamping(_id, linear, angular);
}

Vec2 Body::Position() const {
    if (const b2Body* b = LiveBody()) return {b->GetPosition().x, b->GetPosition().y};
    return GetTransform().Position().xy();
}

float Body::Rotation() const {
    if (const b2Body* b = LiveBody()) return b->GetAngle() * kRad2Deg;
    return GetTransform().Rotation();
}

void Body::Teleport(Vec2 position, float rotationDegrees) {
    if (auto* w = LiveWorld()) {
        // The world writes the pose back to the transform itself; without one, the transform is
        // set directly below and keeps its z.
        w->SetPose(_id, position, rotationDegrees);
        return;
    }
    Transform& t = GetTransform();
    t.SetPosition({position.x, position.y, t.Position().z});
    t.SetRotation(rotationDegrees);
}

void Body::Teleport(Vec2 position) {
    Teleport(position, Rotation());
}

float Body::Mass() const {
    auto* w = LiveWorld();
    return w ? w->GetMass(_id) : 0.0f;
}

bool Body::IsSimulated() const {
    auto* w = LiveWorld();
    return w && w->IsBodyEnabled(_id);
}

void Body::OnShow() {
    PhysicsWorld* w = PhysicsWorld::Find(GetScene());
    if (!w) {
        log::DebugLog::Warning("Body on '" + Owner().Name() +
                               "': the scene has no physics world; not simulated");
        return;
    }
    _world = w;
    _worldLifetime = w->Lifetime();
    // A body outlives hiding and is enabled again here. An id from another world fails the test by
    // its serial, so a new body is made. Syncing precedes enabling, so that contacts are sought at
    // the present place.
    if (w->IsValid(_id)) {
        w->SyncToTransform(_id);  // game code may have moved it while hidden
        w->SetBodyEnabled(_id, true);
    } else {
        // A copy, so the transform and component links serve this creation and are not kept in
        // _def.
        BodyDef def = _def;
        def.transform = &GetTransform();
        def.component = weak_from_this();
        def.enabled = true;
        _id = w->CreateBody(def);
    }
    AttachColliders();
}

void Body::OnHide() {
    if (auto* w = LiveWorld()) w->SetBodyEnabled(_id, false);
}

void Body::OnDestroy() {
    if (auto* w = LiveWorld()) w->DestroyBody(_id);
    _id = {};
}

void Body::AttachColliders() {
    // Colliders shown before this body existed wait for it.
    for (const auto& handle : Owner().GetComponentsInChildren<Collider>()) {
        Collider* c = handle.Get();
        // FindBody gives the nearest body upward, so colliders below a nested body are left to
        // that one.
        if (c && c->_wantsShape && c->FindBody() == this) c->Attach();
    }
}

}  // namespace engine::physics
