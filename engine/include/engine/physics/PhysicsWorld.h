#pragma once
// PhysicsWorld: the 2D simulation of one scene, plugged into its frame loop as a system.
//
// Each fixed step (the loop runs them at 0.02 s of scaled time, none at time scale 0, after the
// scene's fixed-step hooks) the world
//   1. moves static and kinematic bodies to their transforms when game code moved those, and
//      teleports dynamic bodies whose transform game code set;
//   2. steps the simulation once;
//   3. writes the pose of every moving dynamic or kinematic body back to its transform;
//   4. delivers the contacts buffered during the step (and those that ended outside it, such as a
//      trigger left by a body that was hidden) to the contact hooks of both objects, in the order
//      they happened. A side is skipped when, by then, its object is destroyed (or its destruction
//      is pending), inactive, or its collider or body is switched off; the other side still gets
//      the contact. Changes that handlers make are safe: they apply to the next step, and contacts
//      they end are delivered within this one.
//
// What a receiver's Collision holds: `other` and `otherCollider` name the other party (they read
// null if it has been destroyed), `collider` the receiver's own collider. For a collision, `point`
// is the contact point, `normal` points from the other party toward the receiver, and
// `relativeVelocity` is the receiver's velocity minus the other's at that point, both taken when the
// contact began, before the impact was resolved (so its length is the impact speed). For a trigger,
// `point` is the other body's position, `normal` is zero and `relativeVelocity` compares the bodies.
//
// Bodies and colliders are referred to by generation-checked ids; every operation on a stale or
// foreign id throws std::invalid_argument, IsValid tells without throwing. The world may not be
// changed while it steps (std::logic_error); contact handlers run after the step and may.
//
// Main thread only. The world registers with the frame loop in its constructor and leaves it in its
// destructor or at the loop's shutdown, whichever comes first. Components (Body, Collider) find the
// world of their scene through Find; create the world before showing objects that need bodies.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/PhysicsTypes.h"

class b2Body;

namespace engine::physics {

class Body;

class PhysicsWorld final : public loop::IFrameSystem {
  public:
    explicit PhysicsWorld(loop::FrameLoop& loop, PhysicsSettings settings = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of this scene, or null.
    static PhysicsWorld* Find(const Scene& scene);

    Vec2 Gravity() const;
    void SetGravity(Vec2 gravity);
    const PhysicsSettings& Settings() const;

    // Collision matrix, symmetric, every pair colliding by default. Changing it refilters every
    // collider: pairs that stop colliding lose their contacts in the next step. Layers outside
    // 0..31 throw std::out_of_range.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool GetLayerCollision(int layerA, int layerB) const;
    // Bit b is set when `layer` collides with layer b.
    std::uint32_t LayerMask(int layer) const;
    void SetLayerMask(int layer, std::uint32_t mask);

    // Bodies.
    BodyId CreateBody(const BodyDef& def);
    void DestroyBody(BodyId id);  // with its colliders
    bool IsValid(BodyId id) const;
    void SetBodyEnabled(BodyId id, bool enabled);  // a disabled body is not simulated, touches nothing
    bool IsBodyEnabled(BodyId id) const;
    BodyType GetBodyType(BodyId id) const;
    void SetBodyType(BodyId id, BodyType type);
    Vec2 GetPosition(BodyId id) const;
    float GetRotation(BodyId id) const;  // degrees
    // Teleport: puts the body there at once, keeping its velocity, and moves its transform too.
    void SetPose(BodyId id, Vec2 position, float rotationDegrees);
    // Teleport to the pose of the body's transform (no-op without one).
    void SyncToTransform(BodyId id);
    Vec2 GetVelocity(BodyId id) const;
    void SetVelocity(BodyId id, Vec2 velocity);
    float GetAngularVelocity(BodyId id) const;  // degrees per second
    void SetAngularVelocity(BodyId id, float degreesPerSecond);
    float GetGravityScale(BodyId id) const;
    void SetGravityScale(BodyId id, float scale);
    bool IsBullet(BodyId id) const;
    void SetBullet(BodyId id, bool bullet);
    void SetFixedRotation(BodyId id, bool fixed);
    void SetDamping(BodyId id, float linear, float angular);
    bool IsAwake(BodyId id) const;
    float GetMass(BodyId id) const;

    // Colliders, attached to a body for their whole life.
    ColliderId CreateCollider(BodyId body, const ColliderDef& def);
    void DestroyCollider(ColliderId id);
    bool IsValid(ColliderId id) const;
    BodyId GetColliderBody(ColliderId id) const;
    int GetColliderLayer(ColliderId id) const;
    void SetColliderLayer(ColliderId id, int layer);

    std::size_t BodyCount() const;
    std::size_t ColliderCount() const;
    std::size_t ContactCount() const;  // pairs whose bounding boxes overlap, touching or not
    bool IsStepping() const;
    // Steps simulated so far; the contacts being delivered belong to step StepCount(). Something
    // shown after that step (during the delivery) took no part in it, so its contacts in the same
    // delivery are about an earlier life.
    std::uint64_t StepCount() const;

    // One fixed step, as described above. The frame loop calls it; tests and benchmarks may too.
    void OnFixedStep(float step) override;
    void OnShutdown() override;

  private:
    friend class Body;
    // The simulated body of a valid id, else null: the per-frame reads of a Body component.
    b2Body* NativeBody(BodyId id) const noexcept;
    // Expires when the world is shut down or destroyed, so a component may keep a plain pointer.
    std::weak_ptr<const void> Lifetime() const;

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::physics
