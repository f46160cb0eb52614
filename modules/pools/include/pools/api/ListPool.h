#pragma once
// ListPool<T>: a process-wide pool of empty std::vector<T>, one independent pool per T, created and
// prefilled with 5 lists of capacity 20 on the first use of that T. Get hands a list over to the
// caller (the most recently released one, else a new one of capacity 20); Release clears a list and
// keeps it, capacity and all, while the pool holds fewer than 50. Lists travel as unique_ptr so that
// a list comes back as the same object. A caller releases each list it got at most once and does
// not touch it afterwards.
//
// DisposePool drops this T's pool for good: later Get calls return new lists without reserved
// capacity and Release destroys what it is given. Every operation is safe from any thread at once;
// one that took hold of the pool before DisposePool finishes on it (the pool state is shared-owned
// and lives until the last such operation ends).
#include <memory>
#include <mutex>
#include <vector>

#include "pools/implementation/CollectionStack.h"

namespace qmodules::pools {

template <class T>
class ListPool {
  public:
    using List = std::vector<T>;
    using Pointer = std::unique_ptr<List>;

    ListPool() = delete;

    static Pointer Get() {
        auto pool = Slot().Load();
        if (!pool) return std::make_unique<List>();
        if (auto list = pool->TryPop()) return list;
        return Stack::Make(Stack::InitialCapacity);
    }

    static void Release(Pointer list) {
        if (!list) return;
        auto pool = Slot().Load();
        if (!pool) return;  // dropped: the list is destroyed here
        list->clear();
        pool->TryPush(std::move(list));
    }

    static void DisposePool() { Slot().Drop(); }

    // Lists currently held by the pool (0 once dropped). For diagnostics and tests.
    static std::size_t PooledCount() {
        auto pool = Slot().Load();
        return pool ? pool->Count() : 0;
    }

  private:
    using Stack = CollectionStack<List>;

    // Who holds the pool: operations take a reference under a short lock and work on it outside.
    class PoolSlot {
      public:
        PoolSlot() : _pool(std::make_shared<Stack>()) {}
        std::shared_ptr<Stack> Load() {
            std::lock_guard lock(_mutex);
            return _pool;
        }
        void Drop() {
            std::shared_ptr<Stack> dropped;
            std::lock_guard lock(_mutex);
            dropped.swap(_pool);  // freed outside the lock, or by the last operation still using it
        }

      private:
        std::mutex _mutex;
        std::shared_ptr<Stack> _pool;
    };

    // Initialised (and prefilled) exactly once, before any operation of this T proceeds. Never
    // destroyed: a list released from another thread during exit still finds its slot.
    static PoolSlot& Slot() {
        static auto* slot = new PoolSlot();
        return *slot;
    }
};

}  // namespace qmodules::pools
