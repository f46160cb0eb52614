#pragma once
// The read side of the service registry: Get<T>() returns the one service registered for T, or null.
// Type ids are 16-bit, process-wide, handed out in order of first use and never reused, so every
// context of the process agrees on them.
#include <cstdint>
#include <memory>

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
        static const std::uint16_t id = ContextData::GetNextId();
        return id;
    }
};

class AbstractContext {
  public:
    virtual ~AbstractContext() = default;

    template <class T>
    std::shared_ptr<T> Get() {
        return std::static_pointer_cast<T>(GetById(ContextEntity<T>::Id()));
    }

  protected:
    virtual std::shared_ptr<void> GetById(std::uint16_t id) = 0;
};

}  // namespace qmodules::service_locator
