/*
 * Keeps an object's place in the tree, its active flag and its components, and reports changes to
 * the Scene, which runs the hooks. Each object is owned by its parent's child list or by the
 * scene's roots, while parent links are plain pointers. Changes are made first and reported
 * afterwards, so that hooks see the new state.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : _scene(scene), _name(std::move(name)), _transform(*this) {
    _scene.OnObjectCreated();
}

SceneObject::~SceneObject() {
    _scene.OnObjectFreed();
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->_parent) {
        if (!o->_activeSelf) return false;
    }
    return true;
}

void SceneObject::SetActive(bool active) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_activeSelf == active || _destroyed) return;
    bool wasActive = ActiveInHierarchy();
    _activeSelf = active;
    bool nowActive = ActiveInHierarchy();
    // Switching a child under an inactive parent changes only its own flag: it was inactive before
    // and still is, so no hooks run.
    if (wasActive != nowActive) _scene.OnActiveChanged(*this, nowActive);
}

Handle<SceneObject> SceneObject::ParentHandle() const {
    return _parent ? Handle<SceneObject>(_parent->weak_from_this()) : Handle<SceneObject>();
}

void SceneObject::SetParent(SceneObject* parent) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (parent == _parent || parent == this) return;
    bool wasActive = ActiveInHierarchy();
    std::shared_ptr<SceneObject> self;
    if (_parent) {
        auto& siblings = _parent->_children;
        auto it =
            std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
        // Ownership is taken before the erase, which could otherwise free this object in the
        // middle of the call.
        self = *it;
        siblings.erase(it);
    } else {
        self = _scene.TakeRoot(this);
    }
    _parent = parent;
    _transform.Touch();  // the world placement composes through other parents now
    if (parent) {
        parent->_children.push_back(std::move(self));
    } else {
        _scene.AddRoot(std::move(self));
    }
    _scene.OnParentChanged(*this);
    // Read after the OnParentChanged hooks, which may themselves switch objects on or off.
    bool nowActive = ActiveInHierarchy();
    if (wasActive != nowActive) _scene.OnActiveChanged(*this, nowActive);
}

SceneObject* SceneObject::FindChild(const std::string& name) const {
    for (const auto& c : _children) {
        if (c->_name == name && !c->_destroyed) return c.get();
    }
    return nullptr;
}

void SceneObject::AttachComponent(std::shared_ptr<Component> component, std::uint16_t hooks) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Owner and hook bits must be set before OnComponentAdded, which reads both and may run
    // OnCreate at once.
    component->_owner = this;
    component->_hooks = hooks;
    _componentHooks |= hooks;
    Component& c = *component;
    _components.push_back(std::move(component));
    _scene.OnComponentAdded(c);
}

Handle<SceneObject> Component::OwnerHandle() const {
    return Handle<SceneObject>(_owner->weak_from_this(), _owner);
}
Transform& Component::GetTransform() const {
    return _owner->GetTransform();
}
Scene& Component::GetScene() const {
    return _owner->GetScene();
}
bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _owner->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_enabled == enabled || _destroyed) return;
    _enabled = enabled;
    _owner->GetScene().OnEnabledChanged(*this);
}

void Component::SetLateUpdateIdle(bool idle) {
    // Kept in the component as well, so that a call before attaching counts: OnComponentAdded and
    // Compact set the busy bit from it.
    _lateIdle = idle;
    if (_owner) _owner->GetScene().SetLateUpdateIdle(*this, idle);
}

// The source is made on first request. A component already destroyed gets a token that is
// cancelled from the start.
tasks::CancellationToken Component::DestroyCancellationToken() {
    if (!_destroySource) {
        _destroySource = std::make_unique<tasks::CancellationTokenSource>();
        if (_destroyed) _destroySource->Cancel();
    }
    return _destroySource->Token();
}

}  // namespace engine
