#pragma once
// Body: the component that makes its object take part in the simulation. Colliders on the same
// object and on its descendants (down to the next Body) attach to it; a collider with no Body above
// it gets a static body of its own.
//
// The body is created at the object's transform when the component is first shown, disabled (not
// simulated, touching nothing) while it is hidden, placed at the transform again when shown, and
// destroyed with the component. Dynamic bodies write their pose to the transform after each step;
// setting the transform's position or rotation from game code teleports the body, for every type.
// Properties set while there is no body are kept and applied when it is created.
//
// Main thread only. Needs the scene's PhysicsWorld; without one, the component only stores values.
#include <memory>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

class b2Body;

namespace engine::physics {

class PhysicsWorld;

class Body final : public Component {
  public:
    explicit Body(BodyType type = BodyType::Dynamic);

    BodyType Type() const { return _def.type; }
    void SetType(BodyType type);

    Vec2 Velocity() const;
    void SetVelocity(Vec2 velocity);
    float AngularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    float GravityScale() const { return _def.gravityScale; }
    void SetGravityScale(float scale);
    bool IsBullet() const { return _def.bullet; }
    void SetBullet(bool bullet);
    bool FixedRotation() const { return _def.fixedRotation; }
    void SetFixedRotation(bool fixed);
    float LinearDamping() const { return _def.linearDamping; }
    float AngularDamping() const { return _def.angularDamping; }
    void SetDamping(float linear, float angular);

    // The simulated pose; the transform's own while there is no body.
    Vec2 Position() const;
    float Rotation() const;
    // Moves body and transform at once, keeping the velocity.
    void Teleport(Vec2 position, float rotationDegrees);
    void Teleport(Vec2 position);

    float Mass() const;
    BodyId Id() const { return _id; }
    // True while the body exists in a world and is simulated.
    bool IsSimulated() const;

  protected:
    void OnShow() override;
    void OnHide() override;
    void OnDestroy() override;

  private:
    friend class Collider;
    PhysicsWorld* LiveWorld() const;  // the world, when it still holds this body
    b2Body* LiveBody() const;         // its simulated body, when it has one
    void AttachColliders();

    BodyDef _def;
    BodyId _id;
    // The world that made the body, kept so that the per-frame reads skip finding it again; read
    // only while its lifetime has not expired.
    PhysicsWorld* _world = nullptr;
    std::weak_ptr<const void> _worldLifetime;
};

}  // namespace engine::physics
