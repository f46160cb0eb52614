#pragma once
// Collider: the base of the shape components. A collider attaches to the nearest Body on its object
// or above it, or, with none, to a static body of its own at its object's transform (which then
// follows the transform when game code moves it).
//
// The shape is built from the component's values, its offset and its object's transform (position,
// rotation and scale relative to the body) when the collider is shown; it is removed while the
// collider is hidden or switched off on its own with SetEnabled(false), so a collider can stop
// colliding without its body. Changing a value rebuilds a live shape; call Rebuild after changing
// the object's layer, scale or placement under its body.
//
// Contacts reach the contact hooks of every component on the collider's object (and of the body's
// object, when that is another one). A trigger reports enter and exit and pushes nothing.
//
// Main thread only.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine::physics {

class Body;
class PhysicsWorld;

class Collider : public Component {
  public:
    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool isTrigger);
    const PhysicsMaterial& Material() const { return _material; }
    void SetMaterial(const PhysicsMaterial& material);
    float Density() const { return _density; }
    void SetDensity(float density);
    Vec2 Offset() const { return _offset; }
    void SetOffset(Vec2 offset);

    // Null while the collider has no shape in a world.
    ColliderId Id() const;
    bool IsAttached() const { return !Id().IsNull(); }
    // The Body it is attached to, or null (none yet, or its own static body).
    Handle<Body> AttachedBody() const;
    void Rebuild();

  protected:
    Collider() = default;
    // The shape in the object's local space, before the offset is added.
    virtual ShapeDef DescribeShape() const = 0;
    // For value setters of the shape components: rebuilds when live.
    void ShapeChanged();

    void OnShow() override;
    void OnHide() override;
    void OnDestroy() override;

  private:
    friend class Body;
    PhysicsWorld* World() const;
    Body* FindBody() const;
    void Attach();
    void Detach();
    void RemoveShape(PhysicsWorld& world);

    PhysicsMaterial _material;
    Vec2 _offset{};
    float _density = 1;
    bool _isTrigger = false;
    bool _wantsShape = false;  // between its show and hide hooks
    ColliderId _id;
    BodyId _attachedBody;
    BodyId _ownBody;
};

}  // namespace engine::physics
