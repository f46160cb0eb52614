#pragma once
// The read side of the service registry: Get<T>() returns the one service registered for T, or null.
// Type ids are 16-bit, process-wide, handed out in order of first use and never reused, so every
// context of the process agrees on them.
//
// GetBorrowed<T>() is the look-up for hot paths: the same service by the same rules (a factory not
// yet run is run, once), as a plain pointer that touches no reference count. The context owns what
// it hands out: the pointer stays valid until T is registered again or the context is disposed, so
// keep the pointer no longer than the context's composition lasts. Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/MainThread.h"

namespace qmodules::service_locator {

class ContextData {
  public:
    // Returns the current id and advances the counter.
    static std::uint16_t GetNextId();
    static std::uint16_t PeekNextId();
};

template <class T>
struct ContextEntity {
    static std::uint16_t Id() {
        if (_id == kUnassigned) [[unlikely]]
            _id = ContextData::GetNextId();
        return static_cast<std::uint16_t>(_id);
    }
    // The id, or a value above every 16-bit id while T has none yet: lets the borrowed look-up
    // test one bound for both. Main thread only, like the counter, so a plain value with no
    // initialisation guard.
    static std::uint32_t RawId() { return _id; }

  private:
    static constexpr std::uint32_t kUnassigned = 0xFFFFFFFFu;
    static inline std::uint32_t _id = kUnassigned;
};

class AbstractContext {
  public:
    virtual ~AbstractContext() = default;

    template <class T>
    std::shared_ptr<T> Get() {
        return std::static_pointer_cast<T>(GetById(ContextEntity<T>::Id()));
    }

    template <class T>
    T* GetBorrowed() {
        ENGINE_ASSERT_MAIN_THREAD();
        const std::uint32_t id = ContextEntity<T>::RawId();
        if (id < kResolvedSize) {
            if (void* service = _resolved[id]) return static_cast<T*>(service);
        }
        return static_cast<T*>(BorrowById(ContextEntity<T>::Id()));
    }

    // Type ids below this have a fast entry; every service of this system is among them.
    static constexpr std::size_t kResolvedSize = 128;

  protected:
    virtual std::shared_ptr<void> GetById(std::uint16_t id) = 0;
    // The slow path of GetBorrowed, for a type whose entry in _resolved is empty: unregistered, not
    // built yet, or registered as null. What it returns must stay owned by the context.
    virtual void* BorrowById(std::uint16_t id) = 0;

    // By type id, the service a look-up returns once it is known without running anything; null
    // otherwise. Kept by the implementation, read here without a virtual call; a fixed table, so
    // the fast path tests the id against a constant.
    std::array<void*, kResolvedSize> _resolved{};
};

}  // namespace qmodules::service_locator
