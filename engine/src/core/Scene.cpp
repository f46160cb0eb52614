/*
 * Owns the object tree and decides when component hooks run. Adding a component lists it for the
 * passes it overrides and runs OnCreate and OnShow, at once or at the end of the outermost
 * Instantiate; RunStarts then gives OnStart, and the update passes visit only what is started and
 * shown. Destroy just queues: RunEndOfFrame runs the destroy hooks and unlinks the objects, and
 * Compact frees them once no pass is running. Since hooks may change the tree or call back in,
 * walks use snapshots or indices, and state flags are set before the hook they guard.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <string>

#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"
#include "engine/log/DebugLog.h"

namespace engine {
namespace {
Scene* g_current = nullptr;
}

// Scenes stack up: the new one becomes current and its destructor puts the earlier one back, so
// they must end in reverse order of creation.
Scene::Scene() : _previous(g_current) {
    g_current = this;
}

Scene::~Scene() {
    // Comes first, so that destroy hooks can still reach this scene through Current().
    Clear();
    if (g_current == this) g_current = _previous;
}

Scene* Scene::Current() {
    return g_current;
}

namespace {
// Out of line, so that a hook's call carries no frame for the message it never builds.
[[gnu::noinline, gnu::cold]] void ReportHookException(const Component& component, const char* hook) {
    try {
        // Rethrows the exception being handled, so this function may be called only from inside a
        // catch block; with none active the program would end.
        throw;
    } catch (const std::exception& e) {
        log::DebugLog::Exception(std::string(hook) + " of " + ShortName(typeid(component)) + " on '" +
                                 component.Owner().Name() + "' threw: " + e.what());
    } catch (...) {
        log::DebugLog::Exception(std::string(hook) + " of " + ShortName(typeid(component)) + " threw");
    }
}
}  // namespace

// Depth-first with its own stack. Children are pushed last to first, so the first is popped first:
// A with children B and C gives A, B, everything under B, then C.
std::vector<Component*> Scene::SubtreeComponents(SceneObject& object) {
    std::vector<Component*> all;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->_components) all.push_back(c.get());
        for (auto it = o->_children.rbegin(); it != o->_children.rend(); ++it) stack.push_back(it->get());
    }
    return all;
}

// Stops a hook's exception here, so that one failing component does not end the walk or pass for
// the others. The caller has already set its flag, so a create or start hook that threw is not
// tried again.
template <class Fn>
void Scene::Invoke(Component& component, const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (...) {
        ReportHookException(component, hook);
    }
}

Handle<SceneObject> Scene::CreateObject(std::string name, SceneObject* parent) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto object = std::make_shared<SceneObject>(*this, std::move(name));
    Handle<SceneObject> handle(object);
    object->_parent = parent;
    if (parent) {
        parent->_children.push_back(std::move(object));
    } else {
        _roots.push_back(std::move(object));
    }
    return handle;
}

// Lets the builder finish a whole tree before its components get hooks: meanwhile OnComponentAdded
// only collects them. The outermost call then runs the OnCreate hooks before its first OnShow, so
// OnShow can count on created neighbours. A nested call brings the depth from 2 to 1, returns
// early and leaves its components to the outer batch.
Handle<SceneObject> Scene::Instantiate(const ObjectBuilder& builder, SceneObject* parent) {
    ENGINE_ASSERT_MAIN_THREAD();
    ++_batchDepth;
    Handle<SceneObject> root;
    try {
        root = builder(*this, parent);
    } catch (...) {
        // Without this, later Instantiate calls would count as nested and their components would
        // never get hooks.
        --_batchDepth;
        throw;
    }
    if (--_batchDepth > 0) return root;
    std::vector<Component*> batch;
    // Emptied before the hooks run, as a hook may call Instantiate and fill _batch again.
    batch.swap(_batch);
    // Cleared for the whole batch first, so that a hook which activates or enables another member
    // takes effect at once; the guards in Create and Show keep the loops below from repeating it.
    for (Component* c : batch) c->_awaitingBatch = false;
    for (Component* c : batch) {
        if (!c->_destroyed && c->_owner->ActiveInHierarchy()) Create(*c);
    }
    for (Component* c : batch) {
        if (!c->_destroyed && c->IsActiveAndEnabled()) Show(*c);
    }
    return root;
}

void Scene::OnComponentAdded(Component& c) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (c.Overrides(Component::kUpdateHook)) _updates.push_back(&c);
    if (c.Overrides(Component::kLateUpdateHook)) {
        // The index is the place the next line fills; it also names the component's bit in
        // _lateBusy.
        c._lateIndex = static_cast<std::uint32_t>(_lateUpdates.size());
        _lateUpdates.push_back(&c);
        // Each word holds 64 bits: the 65th component finds 1 * 64 < 65 and adds a second word.
        if (_lateBusy.size() * 64 < _lateUpdates.size()) _lateBusy.push_back(0);
        SetLateBusy(c._lateIndex, !c._lateIdle);
    }
    if (c.Overrides(Component::kFixedStepHook)) _fixedSteps.push_back(&c);
    if (c.Overrides(Component::kPauseHook)) _pauses.push_back(&c);
    if (c.Overrides(Component::kFocusHook)) _focuses.push_back(&c);
    if (_batchDepth > 0) {
        c._awaitingBatch = true;
        _batch.push_back(&c);
        return;
    }
    // An active object is enough for OnCreate; a disabled component gets that hook now and OnShow
    // only when it is enabled.
    if (c._owner->ActiveInHierarchy()) {
        Create(c);
        if (c.IsActiveAndEnabled()) Show(c);
    }
}

void Scene::Create(Component& c) {
    if (c._created) return;
    c._created = true;
    Invoke(c, "OnCreate", [&] { c.OnCreate(); });
}

// The flag keeps a component in the queue at most once, however often it is hidden and shown
// before its start.
void Scene::QueueStart(Component& c) {
    if (c._started || c._startQueued) return;
    c._startQueued = true;
    _startQueue.push_back(&c);
}

void Scene::Show(Component& c) {
    if (c._shown || c._destroyed) return;
    // Set before the hook: if OnShow disables its own component, Hide sees it as shown and runs
    // the matching OnHide.
    c._shown = true;
    QueueStart(c);
    Invoke(c, "OnShow", [&] { c.OnShow(); });
}

void Scene::Hide(Component& c) {
    // A component that was not shown gets no OnHide, so callers may pass any component here.
    if (!c._shown) return;
    c._shown = false;
    Invoke(c, "OnHide", [&] { c.OnHide(); });
}

namespace {
// A snapshot pushed on a walk stack, popped when the scope ends; entries are read by index, as
// nested walks may grow (and move) the stack meanwhile.
template <class T>
class StackSnapshot {
  public:
    // Nested walks share one vector instead of allocating their own. With 3 entries on the stack,
    // 2 items take places 3 and 4; a nested walk works from 5 up and cuts back to 5 before this
    // one reads on. Snapshots must therefore end in reverse order, as scopes do.
    template <class Range, class Take>
    StackSnapshot(std::vector<T>& stack, const Range& items, Take take) : _stack(stack), _from(stack.size()) {
        for (const auto& item : items) _stack.push_back(take(item));
        _to = _stack.size();
    }
    ~StackSnapshot() { _stack.resize(_from); }
    StackSnapshot(const StackSnapshot&) = delete;
    StackSnapshot& operator=(const StackSnapshot&) = delete;
    std::size_t Size() const { return _to - _from; }
    // The reference goes stale when a nested snapshot grows the vector, so use the pointer in it
    // at once and index again later.
    T& operator[](std::size_t i) { return _stack[_from + i]; }

  private:
    std::vector<T>& _stack;
    std::size_t _from;
    std::size_t _to;
};
}  // namespace

void Scene::Activate(SceneObject& object) {
    // An object switched off itself stays inactive when its parents become active, and so does its
    // whole subtree.
    if (!object._activeSelf || object._destroyed) return;
    {
        // Snapshot: a hook may add components or children.
        StackSnapshot components(_walkComponents, object._components, [](const auto& c) { return c.get(); });
        for (std::size_t i = 0; i < components.Size(); ++i) {
            Component* c = components[i];
            // Components still in a batch get their hooks from Instantiate.
            if (c->_awaitingBatch || c->_destroyed) continue;
            Create(*c);
            // Asked after OnCreate, which may have disabled the component or deactivated an object
            // above it.
            if (c->IsActiveAndEnabled()) Show(*c);
        }
    }
    // Holds shared pointers, so a child that a hook moves or drops stays alive until the walk is
    // over.
    StackSnapshot children(_walkChildren, object._children, [](const auto& child) { return child; });
    for (std::size_t i = 0; i < children.Size(); ++i) Activate(*children[i]);
}

// Needs no test for inactive subtrees: nothing in them is shown, so Hide passes over them.
void Scene::Deactivate(SceneObject& object) {
    {
        StackSnapshot components(_walkComponents, object._components, [](const auto& c) { return c.get(); });
        for (std::size_t i = 0; i < components.Size(); ++i) Hide(*components[i]);
    }
    StackSnapshot children(_walkChildren, object._children, [](const auto& child) { return child; });
    for (std::size_t i = 0; i < children.Size(); ++i) Deactivate(*children[i]);
}

void Scene::OnActiveChanged(SceneObject& object, bool nowActive) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (nowActive) {
        Activate(object);
    } else {
        Deactivate(object);
    }
}

void Scene::OnParentChanged(SceneObject& object) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Over a snapshot in hierarchy order: a hook may change the tree.
    for (Component* c : SubtreeComponents(object)) {
        if (!c->_destroyed) Invoke(*c, "OnParentChanged", [&] { c->OnParentChanged(); });
    }
}

void Scene::OnEnabledChanged(Component& c) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Instantiate reads the final state when the batch ends, so a builder may switch components on
    // and off without causing hooks.
    if (c._awaitingBatch) return;
    if (c.IsActiveAndEnabled()) {
        Create(c);
        Show(c);
    } else {
        Hide(c);
    }
}

void Scene::AddRoot(std::shared_ptr<SceneObject> object) {
    _roots.push_back(std::move(object));
}

// Passes ownership to the caller: dropping the result may free the object. Returns null when the
// object is not a root.
std::shared_ptr<SceneObject> Scene::TakeRoot(SceneObject* object) {
    auto it =
        std::find_if(_roots.begin(), _roots.end(), [object](const auto& r) { return r.get() == object; });
    if (it == _roots.end()) return nullptr;
    auto taken = std::move(*it);
    _roots.erase(it);
    return taken;
}

void Scene::Destroy(Handle<SceneObject> object, float delaySeconds) {
    Destroy(object.Get(), delaySeconds);
}

void Scene::Destroy(SceneObject* object, float delaySeconds) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!object || object->_destroyed) return;
    if (delaySeconds > 0) {
        _delayedDestroys.push_back({Time::GameTime() + delaySeconds, object->weak_from_this()});
        return;
    }
    if (object->_pendingDestroy) return;
    object->_pendingDestroy = true;
    _destroyQueue.push_back(object->weak_from_this());
}

void Scene::MarkPersistent(SceneObject* object) {
    if (object) object->_persistent = true;
}

void Scene::MarkDestroyed(SceneObject& object) {
    object._destroyed = true;
    for (auto& c : object._components) {
        c->_destroyed = true;
        _hasFreedComponents = true;
    }
    for (auto& child : object._children) MarkDestroyed(*child);
}

// The order matters: hide hooks run while nothing is marked, then the whole subtree is marked
// before the first OnDestroy, so that no such hook can show a part of it again. Unlinking comes
// last, which lets the hooks still walk up to the parents.
void Scene::DestroyNow(SceneObject& object) {
    if (object._destroyed) return;
    // Freed in Compact, once no list names its components.
    _graveyard.push_back(object.shared_from_this());
    if (object.ActiveInHierarchy()) Deactivate(object);
    // Destroy hooks in hierarchy order, over a snapshot of the subtree.
    const std::vector<Component*> all = SubtreeComponents(object);
    MarkDestroyed(object);
    for (Component* c : all) {
        // Work bound to the token is cancelled even for a component that never got OnCreate, and
        // before its OnDestroy.
        if (c->_destroySource) c->_destroySource->Cancel();
        if (c->_created) Invoke(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    if (object._parent) {
        auto& siblings = object._parent->_children;
        siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                      [&](const auto& s) { return s.get() == &object; }),
                       siblings.end());
    } else {
        TakeRoot(&object);
    }
}

void Scene::Compact() {
    if (_passDepth > 0) return;  // the running pass compacts when it ends
    if (_hasFreedComponents) {
        auto dead = [](Component* c) { return c->_destroyed; };
        for (auto* list : {&_updates, &_fixedSteps, &_pauses, &_focuses, &_startQueue, &_batch})
            std::erase_if(*list, dead);
        // Packs the list in place and in order: with A, a dead B and C, C moves from 2 to 1 and
        // takes its index and busy bit along.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < _lateUpdates.size(); ++i) {
            Component* c = _lateUpdates[i];
            if (c->_destroyed) {
                c->_lateIndex = Component::kNotListed;
                continue;
            }
            c->_lateIndex = static_cast<std::uint32_t>(kept);
            _lateUpdates[kept] = c;
            SetLateBusy(kept, !c->_lateIdle);
            ++kept;
        }
        _lateUpdates.resize(kept);
        // 70 kept entries need (70 + 63) / 64 = 2 words, and the last keeps its low 70 % 64 = 6
        // bits; the others belonged to places that are gone.
        _lateBusy.resize((kept + 63) / 64);
        if (kept % 64 != 0) _lateBusy.back() &= (std::uint64_t{1} << (kept % 64)) - 1;
        _hasFreedComponents = false;
    }
    // Must follow the sweeps, which read the destroyed flag through raw pointers into these
    // objects.
    _graveyard.clear();
}

void Scene::RunEndOfFrame() {
    ENGINE_ASSERT_MAIN_THREAD();
    double now = Time::GameTime();
    // Runs before the queue is worked off, so objects now due go in this same frame. After an
    // erase the next entry slides into place i, so i stays.
    for (std::size_t i = 0; i < _delayedDestroys.size();) {
        if (_delayedDestroys[i].dueTime <= now) {
            if (auto o = _delayedDestroys[i].object.lock()) Destroy(o.get());
            _delayedDestroys.erase(_delayedDestroys.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // A destroy hook may destroy more objects; they go in this same pass.
    while (!_destroyQueue.empty()) {
        // Moved out because destroy hooks append to _destroyQueue while this batch is walked.
        auto queue = std::move(_destroyQueue);
        _destroyQueue.clear();
        for (auto& weak : queue) {
            // An object that already went with its parent is either freed, so lock fails, or
            // marked, so DestroyNow returns at once.
            if (auto o = weak.lock()) DestroyNow(*o);
        }
    }
    Compact();
}

void Scene::Clear() {
    ENGINE_ASSERT_MAIN_THREAD();
    // Repeats because a destroy hook may create new roots. The copy keeps the walk steady while
    // DestroyNow takes entries out of _roots; the newest root goes first.
    while (!_roots.empty()) {
        auto roots = _roots;
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroyNow(**it);
    }
    _destroyQueue.clear();
    _delayedDestroys.clear();
    Compact();
}

// Returns the first match in hierarchy order, or an empty handle. A skipped object takes its
// subtree along: without includeInactive, an active child of an inactive parent is not found.
Handle<SceneObject> Scene::Find(const std::string& name, bool includeInactive) const {
    std::vector<SceneObject*> stack;
    for (auto it = _roots.rbegin(); it != _roots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->_destroyed || (!includeInactive && !o->_activeSelf)) continue;
        if (o->_name == name) return o->Self();
        for (auto it = o->_children.rbegin(); it != o->_children.rend(); ++it) stack.push_back(it->get());
    }
    return {};
}

template <class Fn>
void Scene::RunPass(std::vector<Component*>& list, Fn&& fn) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Components added during the pass wait for the next one. The list may grow meanwhile but is
    // never compacted while a pass runs, so indices stay put.
    ++_passDepth;
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        // No component is updated before its start, even if its list already names it.
        if (c->_started && c->_shown && !c->_destroyed) fn(*c);
    }
    // Only the outermost pass may compact; an inner one would move entries under the indices of
    // the outer.
    if (--_passDepth == 0 && !_graveyard.empty()) Compact();
}

void Scene::RunStarts() {
    ENGINE_ASSERT_MAIN_THREAD();
    ++_passDepth;
    // The size is read anew each turn, unlike in RunPass: a component shown by an OnStart hook
    // starts in this same run.
    for (std::size_t i = 0; i < _startQueue.size(); ++i) {
        Component* c = _startQueue[i];
        if (c->_destroyed || c->_started || !c->IsActiveAndEnabled()) continue;
        // Set even without an OnStart override, as the passes ask for it.
        c->_started = true;
        if (c->Overrides(Component::kStartHook)) Invoke(*c, "OnStart", [&] { c->OnStart(); });
    }
    --_passDepth;
    // One hidden before its start leaves the queue too (its next show queues it again), so pooled
    // objects waiting inactive are not looked at every frame.
    std::erase_if(_startQueue, [](Component* c) {
        const bool leaves = c->_started || c->_destroyed || !c->_shown;
        if (leaves) c->_startQueued = false;
        return leaves;
    });
    if (_passDepth == 0 && !_graveyard.empty()) Compact();
}

void Scene::RunUpdate() {
    RunPass(_updates, [this](Component& c) { Invoke(c, "OnUpdate", [&] { c.OnUpdate(); }); });
}
void Scene::RunLateUpdate() {
    ENGINE_ASSERT_MAIN_THREAD();
    // RunPass with the idle bits read first: most animation components wait most frames. The word
    // is read again after each hook, which may change who is idle.
    ++_passDepth;
    const std::size_t count = _lateUpdates.size();
    for (std::size_t i = 0; i < count;) {
        // The shift drops the bits before i, so the lowest one left is the next busy component. At
        // i = 66, word 1 is shifted by 2; if its bit 5 is the next set, countr_zero gives 3 and i
        // becomes 69.
        const std::uint64_t busy = _lateBusy[i / 64] >> (i % 64);
        if (busy == 0) {
            // Nothing busy is left in this word: from 66 the walk jumps to 128.
            i = (i / 64 + 1) * 64;
            continue;
        }
        i += static_cast<std::size_t>(std::countr_zero(busy));
        // Bits from count up belong to components added during this pass; they wait for the next
        // one.
        if (i >= count) break;
        Component* c = _lateUpdates[i];
        if (c->_started && c->_shown && !c->_destroyed)
            Invoke(*c, "OnLateUpdate", [&] { c->OnLateUpdate(); });
        ++i;
    }
    if (--_passDepth == 0 && !_graveyard.empty()) Compact();
}

void Scene::SetLateUpdateIdle(Component& c, bool idle) {
    if (c._lateIndex != Component::kNotListed) SetLateBusy(c._lateIndex, !idle);
}
void Scene::RunFixedStep() {
    RunPass(_fixedSteps, [this](Component& c) { Invoke(c, "OnFixedStep", [&] { c.OnFixedStep(); }); });
}
void Scene::BroadcastApplicationPause(bool paused) {
    RunPass(_pauses,
            [&](Component& c) { Invoke(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); }); });
}
void Scene::BroadcastApplicationFocus(bool focused) {
    RunPass(_focuses,
            [&](Component& c) { Invoke(c, "OnApplicationFocus", [&] { c.OnApplicationFocus(focused); }); });
}

template <class Hook>
void Scene::DeliverContact(SceneObject& receiver, std::uint16_t bit, const char* name, Hook&& hook) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (receiver._destroyed || !receiver.ActiveInHierarchy()) return;
    // Components a handler adds wait for the next contact. An object's components are only ever
    // appended, and nothing is freed while a pass runs, so the indices and pointers hold.
    ++_passDepth;
    const std::size_t count = receiver._components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = receiver._components[i].get();
        // Asked for each component in turn, since an earlier handler may have deactivated the
        // object. Unlike the passes this does not ask for a start, so a contact can arrive before
        // OnStart.
        if ((c->_hooks & bit) && c->IsActiveAndEnabled()) Invoke(*c, name, [&] { hook(*c); });
    }
    if (--_passDepth == 0 && !_graveyard.empty()) Compact();
}

// Tests the joined hook bits of all the object's components. False means that none of them
// overrides the hook; true promises nothing, as DeliverContact still checks each component's own
// bits and state.
bool Scene::MayHear(const SceneObject& receiver, ContactHook hook) {
    switch (hook) {
        case ContactHook::CollisionEnter:
            return (receiver._componentHooks & Component::kCollisionEnterHook) != 0;
        case ContactHook::TriggerEnter:
            return (receiver._componentHooks & Component::kTriggerEnterHook) != 0;
        case ContactHook::TriggerExit:
            return (receiver._componentHooks & Component::kTriggerExitHook) != 0;
    }
    return true;
}

void Scene::DeliverCollisionEnter(SceneObject& receiver, const Collision& collision) {
    DeliverContact(receiver, Component::kCollisionEnterHook, "OnCollisionEnter",
                   [&](Component& c) { c.OnCollisionEnter(collision); });
}
void Scene::DeliverTriggerEnter(SceneObject& receiver, const Collision& contact) {
    DeliverContact(receiver, Component::kTriggerEnterHook, "OnTriggerEnter",
                   [&](Component& c) { c.OnTriggerEnter(contact); });
}
void Scene::DeliverTriggerExit(SceneObject& receiver, const Collision& contact) {
    DeliverContact(receiver, Component::kTriggerExitHook, "OnTriggerExit",
                   [&](Component& c) { c.OnTriggerExit(contact); });
}

}  // namespace engine
