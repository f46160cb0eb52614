#pragma once
// The values of one type set before the user-properties service knows its proxies: a pooled list
// of (key, value) in the order in which each key was first stored, a later value for a key
// replacing the earlier one in place. A list, not a hashed map, because the replay must follow
// that order; the handful of keys makes the linear look-up free. Main thread only.
#include <string>
#include <utility>
#include <vector>

#include "pools/api/ListPool.h"

namespace qmodules::user_properties {

template <class T>
class DeferredProperties {
  public:
    using Entry = std::pair<std::string, T>;
    using Pool = pools::ListPool<Entry>;

    DeferredProperties() : _entries(Pool::Get()) {}
    ~DeferredProperties() { Release(); }
    DeferredProperties(const DeferredProperties&) = delete;
    DeferredProperties& operator=(const DeferredProperties&) = delete;

    // False once released: the values are forgotten and nothing more is stored.
    bool IsHeld() const { return _entries != nullptr; }

    void Set(const std::string& key, T value) {
        if (!_entries) return;
        for (auto& entry : *_entries) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        }
        _entries->emplace_back(key, std::move(value));
    }
    void Remove(const std::string& key) {
        if (!_entries) return;
        std::erase_if(*_entries, [&](const Entry& entry) { return entry.first == key; });
    }
    // The entries in first-stored order (none once released).
    const std::vector<Entry>& Entries() const {
        static const std::vector<Entry> none;
        return _entries ? *_entries : none;
    }
    // Returns the list to its pool and forgets it.
    void Release() { Pool::Release(std::move(_entries)); }

  private:
    typename Pool::Pointer _entries;
};

}  // namespace qmodules::user_properties
