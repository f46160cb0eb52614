#pragma once
// A scene object's placement: local position, z rotation (degrees) and scale, relative to the
// parent; world values are composed through the parents on demand.
//
// Every change (a local value set, a new parent) is stamped from one process-wide counter, so a
// reader that remembers ChangeCount() can later tell whether a placement may have moved by looking
// at the stamps up its parents, without composing it again. A transform may also have one listener,
// told of each of its own changes as it is stamped (not of its parents'), so that a reader watching
// many still transforms need not read their stamps. Main thread only, like the scene.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class SceneObject;
class Transform;

// Told of a transform's own changes, and of its end while still listening. `cookie` is the value
// the listener gave with SetListener. A listener that goes first takes itself off its transforms.
class TransformListener {
  public:
    virtual void OnTransformChanged(std::uint32_t cookie) = 0;
    virtual void OnTransformGone(std::uint32_t cookie) = 0;

  protected:
    ~TransformListener() = default;
};

class Transform {
  public:
    explicit Transform(SceneObject& owner) : _owner(owner), _changed(++s_changes) {}
    ~Transform() {
        if (_listener) _listener->OnTransformGone(_listenerCookie);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p) {
        _localPosition = p;
        Touch();
    }
    float LocalRotation() const { return _localRotation; }
    void SetLocalRotation(float degrees) {
        _localRotation = degrees;
        Touch();
    }
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 s) {
        _localScale = s;
        Touch();
    }

    // The stamp of the newest change to any transform, and of this one's last change.
    static std::uint64_t ChangeCount() { return s_changes; }
    std::uint64_t LastChange() const { return _changed; }
    // Stamps a change that is not a local value, such as a new parent.
    void Touch() {
        _changed = ++s_changes;
        if (_listener) [[unlikely]]
            _listener->OnTransformChanged(_listenerCookie);
    }
    // Null takes the listener off.
    void SetListener(TransformListener* listener, std::uint32_t cookie = 0) {
        _listener = listener;
        _listenerCookie = cookie;
    }
    TransformListener* Listener() const { return _listener; }
    std::uint32_t ListenerCookie() const { return _listenerCookie; }

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    float Rotation() const;
    void SetRotation(float worldDegrees);
    Vec2 LossyScale() const;

    // Local point of this transform to world, and back.
    Vec2 TransformPoint(Vec2 local) const;
    Vec2 InverseTransformPoint(Vec2 world) const;
    // A local direction rotated and scaled into world space (no translation).
    Vec2 TransformVector(Vec2 local) const;

    SceneObject& Owner() const { return _owner; }

  private:
    const Transform* ParentTransform() const;
    float WorldZ() const;  // the sum of the local z values from the root down

    SceneObject& _owner;
    Vec3 _localPosition{};
    float _localRotation = 0;
    Vec3 _localScale{1, 1, 1};
    std::uint32_t _listenerCookie = 0;
    std::uint64_t _changed;
    TransformListener* _listener = nullptr;
    static inline std::uint64_t s_changes = 0;
};

}  // namespace engine
