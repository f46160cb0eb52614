#pragma once
// Scene: the tree of scene objects and the driver of their components' hooks. The frame loop calls
// the Run* phases and the physics layer the Deliver* ones; everything else is called by game code on
// the main thread.
//
// Passes: the scene keeps one list per per-frame hook (update, late update, fixed step, application
// pause and focus). A component joins the lists of the hooks its class overrides, found from its
// type when it is added, and a pass visits only that list, in the order the components were added.
// A component is visited while it is started, shown (active and enabled) and not destroyed, checked
// right before its hook: one switched off or hidden by an earlier hook of the same pass is skipped,
// and one added during a pass waits for the next. Contact hooks likewise reach only the receiver's
// components that override them. A component that marks itself idle for the late pass
// (Component::SetLateUpdateIdle) is skipped there from a bit kept beside the list, 64 idle ones to a
// word read.
//
// Destruction is deferred: Destroy marks an object and the end-of-frame phase runs its hide and
// destroy hooks, detaches it and frees it; handles to it read null from then on. An object marked
// during a pass still gets the rest of that frame's hooks. Clear destroys at once, even from inside
// a pass: the pass skips what it destroyed, and memory is freed only when no pass is running.
// Instantiate runs a template's builder and then the creation and show hooks of the whole new tree
// before returning.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

namespace engine {

// Builds an object tree under `parent` (null: at the root) and returns its root.
using ObjectBuilder = std::function<Handle<SceneObject>(Scene& scene, SceneObject* parent)>;

class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene of the running frame loop (the newest live one).
    static Scene* Current();

    Handle<SceneObject> CreateObject(std::string name, SceneObject* parent = nullptr);
    Handle<SceneObject> CreateObject(std::string name, Handle<SceneObject> parent) {
        return CreateObject(std::move(name), parent.Get());
    }
    Handle<SceneObject> Instantiate(const ObjectBuilder& builder, SceneObject* parent = nullptr);

    // Deferred to the end of the current frame, or after `delaySeconds` of game time.
    void Destroy(Handle<SceneObject> object, float delaySeconds = 0);
    void Destroy(SceneObject* object, float delaySeconds = 0);
    // Keeps a root object when the scene's other roots are unloaded.
    void MarkPersistent(SceneObject* object);
    // Destroys every object now, running hide and destroy hooks (shutdown, test teardown).
    void Clear();

    const std::vector<std::shared_ptr<SceneObject>>& Roots() const { return _roots; }
    // The first object with this name, depth first from the roots; inactive ones only on request.
    Handle<SceneObject> Find(const std::string& name, bool includeInactive = false) const;
    std::size_t ObjectCount() const { return _objectCount; }

    // Frame-loop phases.
    void RunStarts();
    void RunUpdate();
    void RunLateUpdate();
    void RunFixedStep();
    void RunEndOfFrame();
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationFocus(bool focused);
    // Contact hooks: delivered to the active-and-enabled components of `receiver`.
    void DeliverCollisionEnter(SceneObject& receiver, const Collision& collision);
    void DeliverTriggerEnter(SceneObject& receiver, const Collision& contact);
    void DeliverTriggerExit(SceneObject& receiver, const Collision& contact);
    // Whether one of `receiver`'s components, shown or not, overrides that contact hook: a contact
    // none of whose receivers could hear it need not be put together.
    enum class ContactHook { CollisionEnter, TriggerEnter, TriggerExit };
    static bool MayHear(const SceneObject& receiver, ContactHook hook);

    // How many components each pass would visit (those whose class overrides its hook, shown or
    // not), for tests and diagnostics.
    std::size_t UpdateListSize() const { return _updates.size(); }
    std::size_t LateUpdateListSize() const { return _lateUpdates.size(); }
    std::size_t FixedStepListSize() const { return _fixedSteps.size(); }

  private:
    friend class SceneObject;
    friend class Component;

    // Called by SceneObject and Component.
    void OnComponentAdded(Component& component);
    void OnActiveChanged(SceneObject& object, bool nowActive);
    void OnParentChanged(SceneObject& object);
    void OnEnabledChanged(Component& component);
    void OnObjectCreated() { ++_objectCount; }
    void OnObjectFreed() { --_objectCount; }
    void AddRoot(std::shared_ptr<SceneObject> object);
    std::shared_ptr<SceneObject> TakeRoot(SceneObject* object);

    template <class Fn>
    void Invoke(Component& component, const char* hook, Fn&& fn);
    void Create(Component& c);
    void Show(Component& c);
    void Hide(Component& c);
    void QueueStart(Component& c);
    void Activate(SceneObject& object);
    void Deactivate(SceneObject& object);
    void DestroyNow(SceneObject& object);
    // The components of a subtree in hierarchy order.
    static std::vector<Component*> SubtreeComponents(SceneObject& object);
    void MarkDestroyed(SceneObject& object);
    void Compact();
    void SetLateUpdateIdle(Component& component, bool idle);
    template <class Fn>
    void RunPass(std::vector<Component*>& list, Fn&& fn);
    template <class Hook>
    void DeliverContact(SceneObject& receiver, std::uint16_t bit, const char* name, Hook&& hook);

    std::vector<std::shared_ptr<SceneObject>> _roots;
    // Per-hook lists in the order components were added; destroyed entries are compacted away
    // once no pass runs.
    std::vector<Component*> _updates;
    std::vector<Component*> _lateUpdates;
    // Bit i set while _lateUpdates[i] is not idle: the pass reads the idle ones a word at a time.
    std::vector<std::uint64_t> _lateBusy;
    void SetLateBusy(std::size_t index, bool busy) {
        const std::uint64_t bit = std::uint64_t{1} << (index % 64);
        std::uint64_t& word = _lateBusy[index / 64];
        word = busy ? word | bit : word & ~bit;
    }
    std::vector<Component*> _fixedSteps;
    std::vector<Component*> _pauses;
    std::vector<Component*> _focuses;
    std::vector<Component*> _startQueue;
    // Objects destroyed at once, kept allocated until the lists no longer name their components.
    std::vector<std::shared_ptr<SceneObject>> _graveyard;
    int _passDepth = 0;
    std::vector<Component*> _batch;  // components made while a template is being built
    int _batchDepth = 0;
    // The snapshots that showing and hiding a subtree walk, kept as stacks that nested calls (a
    // hook that shows another object) push onto and pop, so that a ball shown or hidden allocates
    // nothing.
    std::vector<Component*> _walkComponents;
    std::vector<std::shared_ptr<SceneObject>> _walkChildren;
    std::vector<std::weak_ptr<SceneObject>> _destroyQueue;
    struct DelayedDestroy {
        double dueTime;
        std::weak_ptr<SceneObject> object;
    };
    std::vector<DelayedDestroy> _delayedDestroys;
    std::size_t _objectCount = 0;
    bool _hasFreedComponents = false;
    Scene* _previous = nullptr;
};

}  // namespace engine
