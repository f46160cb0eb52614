#pragma once
// The store behind one pool instantiation: a last-in-first-out stack of owned collections, at most
// `Limit` of them, prefilled on construction. Safe from any thread: a short mutex-guarded section per
// operation (a lock-free stack would need safe memory reclamation, which buys nothing at this size).
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace qmodules::pools {

template <class Collection>
class CollectionStack {
  public:
    using Pointer = std::unique_ptr<Collection>;

    static constexpr std::size_t PrefillCount = 5;
    static constexpr std::size_t InitialCapacity = 20;
    static constexpr std::size_t Limit = 50;

    // Five collections of capacity 20, as the pool's first use requires.
    CollectionStack() {
        _items.reserve(Limit);
        for (std::size_t i = 0; i < PrefillCount; ++i) _items.push_back(Make(InitialCapacity));
    }

    // A new collection with room for `capacity` elements (vector capacity, or hash buckets).
    static Pointer Make(std::size_t capacity) {
        auto collection = std::make_unique<Collection>();
        collection->reserve(capacity);
        return collection;
    }

    // The most recently pushed collection, or null when the stack is empty.
    Pointer TryPop() {
        std::lock_guard lock(_mutex);
        if (_items.empty()) return nullptr;
        Pointer top = std::move(_items.back());
        _items.pop_back();
        return top;
    }

    // Keeps `item` while fewer than `Limit` are held; otherwise hands it back to be destroyed.
    Pointer TryPush(Pointer item) {
        std::lock_guard lock(_mutex);
        if (_items.size() >= Limit) return item;
        _items.push_back(std::move(item));
        return nullptr;
    }

    std::size_t Count() const {
        std::lock_guard lock(_mutex);
        return _items.size();
    }

  private:
    mutable std::mutex _mutex;
    std::vector<Pointer> _items;
};

}  // namespace qmodules::pools
