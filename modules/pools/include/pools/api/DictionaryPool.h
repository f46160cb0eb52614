#pragma once
// DictionaryPool<TKey, TValue>: a process-wide pool of empty std::unordered_map<TKey, TValue>, one
// independent pool per key and value pair, created and prefilled with 5 maps (buckets reserved for
// 20 entries) on first use. Get hands over the most recently released map, else a new one reserved
// for 20; Release clears a map (its bucket array stays) and keeps it while the pool holds fewer than
// 50. Maps travel as unique_ptr so that a map comes back as the same object. Safe from any thread.
// The pool is never dropped.
//
// Unordered because the pooled value is the reserved bucket array, which an ordered map lacks;
// callers that need an order sort the entries themselves.
#include <memory>
#include <unordered_map>

#include "pools/implementation/CollectionStack.h"

namespace qmodules::pools {

template <class TKey, class TValue>
class DictionaryPool {
  public:
    using Dictionary = std::unordered_map<TKey, TValue>;
    using Pointer = std::unique_ptr<Dictionary>;

    DictionaryPool() = delete;

    static Pointer Get() {
        if (auto dictionary = Pool().TryPop()) return dictionary;
        return Stack::Make(Stack::InitialCapacity);
    }

    static void Release(Pointer dictionary) {
        if (!dictionary) return;
        dictionary->clear();
        Pool().TryPush(std::move(dictionary));
    }

    // Dictionaries currently held by the pool. For diagnostics and tests.
    static std::size_t PooledCount() { return Pool().Count(); }

  private:
    using Stack = CollectionStack<Dictionary>;

    static Stack& Pool() {
        // Never destroyed: a map released from another thread during exit still finds its pool.
        static Stack* stack = new Stack();
        return *stack;
    }
};

}  // namespace qmodules::pools
