#pragma once
// Component: the base of everything that lives on a scene object. The scene calls its hooks:
//   OnCreate  once, when its object is first active in the hierarchy (after the whole template
//             has been built, when it came from one);
//   OnShow / OnHide  whenever it becomes active-and-enabled / stops being so;
//   OnStart   once, before its first per-frame hook;
//   OnUpdate, OnLateUpdate, OnFixedStep  per frame / per fixed step while active-and-enabled
//             (OnLateUpdate not while the component says it is idle, see SetLateUpdateIdle);
//   OnDestroy once, when it is destroyed (only if OnCreate ran);
//   OnApplicationPause / OnApplicationFocus, OnCollisionEnter, OnTriggerEnter / OnTriggerExit;
//   OnParentChanged  after its object, or one above it, was moved to another parent (SetParent),
//             whether or not it is active or created.
// An exception thrown by a hook is written to the debug log; the frame goes on.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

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

    // A promise that OnLateUpdate would do nothing until this is cleared: the late pass skips the
    // component without reading it. Clearing it during the late pass makes a component later in
    // the pass run in that same pass, as it would have without the hint. Main thread only.
    void SetLateUpdateIdle(bool idle);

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
    virtual void OnParentChanged() {}

  private:
    friend class Scene;
    friend class SceneObject;

    // The hooks a component class overrides, one bit each, known from its type when it is added: a
    // hook that T names as a member of a class other than Component is overridden, and so is one
    // that cannot be named here (an override that T keeps protected or private).
    enum HookBit : std::uint16_t {
        kStartHook = 1 << 0,
        kUpdateHook = 1 << 1,
        kLateUpdateHook = 1 << 2,
        kFixedStepHook = 1 << 3,
        kPauseHook = 1 << 4,
        kFocusHook = 1 << 5,
        kCollisionEnterHook = 1 << 6,
        kTriggerEnterHook = 1 << 7,
        kTriggerExitHook = 1 << 8,
        kAllHooks = 0x1FF,
    };
    template <class T>
    static constexpr std::uint16_t HooksOf();
    bool Overrides(HookBit hook) const { return (_hooks & hook) != 0; }

    SceneObject* _owner = nullptr;
    std::uint16_t _hooks = kAllHooks;
    bool _enabled = true;
    bool _created = false;
    bool _shown = false;
    bool _started = false;
    bool _destroyed = false;
    bool _awaitingBatch = false;
    bool _startQueued = false;
    bool _lateIdle = false;
    std::uint32_t _lateIndex = kNotListed;  // its place in the scene's late-update list
    static constexpr std::uint32_t kNotListed = ~std::uint32_t{0};
    std::unique_ptr<tasks::CancellationTokenSource> _destroySource;
};

#define PEGHERO_HOOK_BIT(hook, bit, ...)                                                        \
    if constexpr (requires { &T::hook; }) {                                                     \
        if (!std::is_same_v<decltype(&T::hook), void (Component::*)(__VA_ARGS__)>) mask |= bit; \
    } else {                                                                                    \
        mask |= bit;                                                                            \
    }

template <class T>
constexpr std::uint16_t Component::HooksOf() {
    static_assert(std::is_base_of_v<Component, T>);
    std::uint16_t mask = 0;
    PEGHERO_HOOK_BIT(OnStart, kStartHook)
    PEGHERO_HOOK_BIT(OnUpdate, kUpdateHook)
    PEGHERO_HOOK_BIT(OnLateUpdate, kLateUpdateHook)
    PEGHERO_HOOK_BIT(OnFixedStep, kFixedStepHook)
    PEGHERO_HOOK_BIT(OnApplicationPause, kPauseHook, bool)
    PEGHERO_HOOK_BIT(OnApplicationFocus, kFocusHook, bool)
    PEGHERO_HOOK_BIT(OnCollisionEnter, kCollisionEnterHook, const Collision&)
    PEGHERO_HOOK_BIT(OnTriggerEnter, kTriggerEnterHook, const Collision&)
    PEGHERO_HOOK_BIT(OnTriggerExit, kTriggerExitHook, const Collision&)
    return mask;
}

#undef PEGHERO_HOOK_BIT

}  // namespace engine
