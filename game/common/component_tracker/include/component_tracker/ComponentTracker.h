#pragma once
// ComponentTracker: a registry of one scene component per component type, through which code finds
// components that another part instantiated (the main canvas). The first tracked instance of a type
// stays; Get of an untracked type, or of one whose component has been destroyed, is null. Entries
// are handles, so the tracker never keeps a component alive. Main thread only.
//
// Component-type ids come from the tracker's own 16-bit counter (unrelated to the service context's
// ids): a type gets the next id when it is first used with a tracker and keeps it for the process.
#include <concepts>
#include <cstdint>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/MainThread.h"

namespace game {

class ComponentTracker {
  public:
    static constexpr int DefaultCapacity = 16;

    struct ContextData {
        // The current value, then increments it. Process-wide.
        static std::uint16_t GetNextId();

      private:
        static std::uint16_t _currentId;
    };

    template <class T>
    struct ContextEntity {
        static std::uint16_t Id() {
            static const std::uint16_t id = ContextData::GetNextId();
            return id;
        }
    };

    ComponentTracker() : ComponentTracker(DefaultCapacity) {}
    explicit ComponentTracker(int capacity) { _instances.reserve(capacity > 0 ? capacity : 0); }

    template <class T>
    requires std::derived_from<T, engine::Component>
    void Track(engine::Handle<T> instance) {
        ENGINE_ASSERT_MAIN_THREAD();
        _instances.try_emplace(ContextEntity<T>::Id(), engine::Handle<engine::Component>(instance));
    }

    template <class T>
    requires std::derived_from<T, engine::Component>
    void Untrack() {
        ENGINE_ASSERT_MAIN_THREAD();
        _instances.erase(ContextEntity<T>::Id());
    }

    template <class T>
    requires std::derived_from<T, engine::Component> engine::Handle<T> Get()
    const {
        ENGINE_ASSERT_MAIN_THREAD();
        auto it = _instances.find(ContextEntity<T>::Id());
        if (it == _instances.end()) return nullptr;
        return it->second.template As<T>();
    }

  private:
    std::unordered_map<std::uint16_t, engine::Handle<engine::Component>> _instances;
};

}  // namespace game
