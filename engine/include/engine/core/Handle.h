#pragma once
// Handle<T>: a non-owning reference to a scene object or a component. It reads as null once its
// target has been destroyed (at the end of the frame in which Destroy was called), so code keeps
// handles across frames, never raw pointers.
#include <memory>
#include <type_traits>

namespace engine {

class SceneObject;
class Component;

namespace detail {
// Read where a handle is dereferenced, once the target's class is complete there: inline, as
// handles are read many times a frame.
template <class U>
bool IsDestroyed(const U* target) {
    return target->IsDestroyed();
}
}  // namespace detail

template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}  // NOLINT
    explicit Handle(std::weak_ptr<T> target) : _target(std::move(target)), _raw(_target.lock().get()) {}
    Handle(const std::shared_ptr<T>& target) : _target(target), _raw(target.get()) {}  // NOLINT
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : _target(other._target), _raw(other._raw) {}  // NOLINT

    // The target, or null when there is none or it was destroyed. Handles live on the main thread,
    // where nothing can free the target between the test and the use, so the test reads the
    // ownership count instead of taking a reference.
    T* Get() const { return _raw && !_target.expired() && !detail::IsDestroyed(_raw) ? _raw : nullptr; }
    std::shared_ptr<T> Lock() const {
        auto p = _target.lock();
        return p && !detail::IsDestroyed(p.get()) ? p : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    const std::weak_ptr<T>& Weak() const { return _target; }

    template <class U>
    Handle<U> As() const {
        return Handle<U>(std::weak_ptr<U>(std::dynamic_pointer_cast<U>(_target.lock())));
    }

    bool operator==(const Handle& other) const {
        return !_target.owner_before(other._target) && !other._target.owner_before(_target);
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

  private:
    template <class U>
    friend class Handle;
    friend class SceneObject;
    friend class Component;

    // For a target naming itself or its owner, whose address is known: no lock to find it.
    Handle(std::weak_ptr<T> target, T* address) : _target(std::move(target)), _raw(address) {}

    std::weak_ptr<T> _target;
    T* _raw = nullptr;  // the target's address, used only while _target has not expired
};

}  // namespace engine
