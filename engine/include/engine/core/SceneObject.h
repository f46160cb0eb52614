#pragma once
// SceneObject: a named node of the scene tree with a transform and components. Objects are made by
// the Scene (CreateObject, Instantiate) and owned by their parent, or by the scene when they are
// roots; hold them through Handle<SceneObject>.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

namespace detail {
// The component as a T, or null. A final T is matched on the exact type, which spares the walk
// of the class hierarchy that a failed dynamic_cast makes.
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_final_v<T>) {
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}
}  // namespace detail

class SceneObject : public std::enable_shared_from_this<SceneObject> {
  public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    Scene& GetScene() const { return _scene; }

    SceneObject* Parent() const { return _parent; }
    Handle<SceneObject> ParentHandle() const;
    const std::vector<std::shared_ptr<SceneObject>>& Children() const { return _children; }
    // Moves this object under `parent` (null: to the scene root). Keeps the local placement.
    void SetParent(SceneObject* parent);
    SceneObject* FindChild(const std::string& name) const;  // direct children only
    // The weak pointer is empty unless a shared_ptr already owns this object, so a handle taken
    // inside the constructor would not track it.
    Handle<SceneObject> Self() { return Handle<SceneObject>(weak_from_this(), this); }

    bool IsDestroyed() const { return _destroyed; }
    bool IsPendingDestroy() const { return _pendingDestroy; }

    template <class T, class... Args>
    Handle<T> AddComponent(Args&&... args) {
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        // HooksOf needs the concrete T, so the hook set is worked out here, before the attach step
        // sees only a Component.
        AttachComponent(component, Component::HooksOf<T>());
        return Handle<T>(std::weak_ptr<T>(std::static_pointer_cast<T>(raw->shared_from_this())));
    }

    template <class T>
    Handle<T> GetComponent() const {
        for (const auto& c : _components) {
            if (c->_destroyed) continue;
            if (T* typed = detail::ComponentAs<T>(c.get()))
                return Handle<T>(std::weak_ptr<T>(std::shared_ptr<T>(c, typed)));
        }
        return {};
    }
    template <class T>
    T* GetComponentPtr() const {
        for (const auto& c : _components) {
            if (c->_destroyed) continue;
            if (T* typed = detail::ComponentAs<T>(c.get())) return typed;
        }
        return nullptr;
    }

    // Components of type T in this object and its descendants, in hierarchy order (depth first,
    // this object first). Objects inactive in the hierarchy are skipped unless `includeInactive`.
    template <class T>
    std::vector<Handle<T>> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<Handle<T>> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    Handle<T> GetComponentInChildren(bool includeInactive = false) const {
        // Collects every match in the subtree before taking the first, so the cost grows with the
        // whole subtree.
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? Handle<T>() : all.front();
    }
    template <class T>
    Handle<T> GetComponentInParent() const {
        // Starts at this object, so its own component wins over an ancestor's; inactive objects
        // are searched too.
        for (const SceneObject* o = this; o; o = o->_parent) {
            if (auto h = o->GetComponent<T>()) return h;
        }
        return {};
    }

    const std::vector<std::shared_ptr<Component>>& Components() const { return _components; }

  private:
    friend class Scene;
    friend class Component;

    void AttachComponent(std::shared_ptr<Component> component, std::uint16_t hooks);

    template <class T>
    void CollectInChildren(std::vector<Handle<T>>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (const auto& c : _components) {
            if (c->_destroyed) continue;
            if (T* typed = detail::ComponentAs<T>(c.get()))
                out.emplace_back(std::weak_ptr<T>(std::shared_ptr<T>(c, typed)));
        }
        for (const auto& child : _children) child->CollectInChildren<T>(out, includeInactive);
    }

    Scene& _scene;
    std::string _name;
    Transform _transform;
    SceneObject* _parent = nullptr;
    std::vector<std::shared_ptr<SceneObject>> _children;
    std::vector<std::shared_ptr<Component>> _components;
    int _layer = 0;
    std::uint16_t _componentHooks = 0;  // the union of its components' hooks, destroyed ones too
    bool _activeSelf = true;
    bool _destroyed = false;
    bool _pendingDestroy = false;
    bool _persistent = false;
};

// Defined here because the body needs the complete SceneObject; it requires a component that
// already has an owner.
template <class T>
Handle<T> Component::GetComponent() const {
    return _owner->GetComponent<T>();
}

}  // namespace engine
