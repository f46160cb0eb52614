#pragma once
// Component: the base of everything that lives on a scene object. The scene calls its hooks:
//   OnCreate  once, when its object is first active in the hierarchy (after the whole template
//             has been built, when it came from one);
//   OnShow / OnHide  whenever it becomes active-and-enabled / stops being so;
//   OnStart   once, before its first per-frame hook;
//   OnUpdate, OnLateUpdate, OnFixedStep  per frame / per fixed step while active-and-enabled;
//   OnDestroy once, when it is destroyed (only if OnCreate ran);
//   OnApplicationPause / OnApplicationFocus, OnCollisionEnter, OnTriggerEnter / OnTriggerExit.
// An exception thrown by a hook is written to the debug log; the frame goes on.
#include <memory>
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/tasks/CancellationToken.h"

namespace engine {

class SceneObject;
class Scene;
class Transform;

// What a collision or trigger hook is told about the other party. Filled in by the physics layer.
struct Collision {
    Handle<SceneObject> other;
    Handle<Component> otherCollider;
    Handle<Component> collider;  // the receiver's own collider
    Vec2 point;
    Vec2 normal;
    Vec2 relativeVelocity;
};

class Component : public std::enable_shared_from_this<Component> {
  public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& Owner() const { return *_owner; }
    Handle<SceneObject> OwnerHandle() const;
    Transform& GetTransform() const;
    Scene& GetScene() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return _destroyed; }
    bool HasStarted() const { return _started; }

    // Cancelled when this component is destroyed: routines it owns pass it to their waits.
    tasks::CancellationToken DestroyCancellationToken();

    template <class T>
    Handle<T> GetComponent() const;

    template <class T>
    Handle<T> Self() {
        return Handle<T>(std::weak_ptr<T>(std::static_pointer_cast<T>(shared_from_this())));
    }

  protected:
    Component() = default;

    virtual void OnCreate() {}
    virtual void OnShow() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnFixedStep() {}
    virtual void OnHide() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnTriggerEnter(const Collision& /*contact*/) {}
    virtual void OnTriggerExit(const Collision& /*contact*/) {}

  private:
    friend class Scene;
    friend class SceneObject;

    SceneObject* _owner = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _shown = false;
    bool _started = false;
    bool _destroyed = false;
    bool _awaitingBatch = false;
    bool _startQueued = false;
    std::unique_ptr<tasks::CancellationTokenSource> _destroySource;
};

}  // namespace engine
