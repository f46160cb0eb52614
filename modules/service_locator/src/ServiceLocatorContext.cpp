/*
 * Keeps services in two tables plus a cache of raw pointers. Register appends a container and
 * points the type's entry at it, and UpdateResolved refreshes the cached pointer. Look-ups go
 * through GetById, which runs a waiting factory through Build until CompleteComposition has run
 * the rest and set _isComposed. Type ids come from one process-wide counter, so they index the
 * tables of every context alike.
 */
#include "service_locator/api/ServiceLocatorContext.h"
#include "engine/core/MainThread.h"

#include <stdexcept>

namespace qmodules::service_locator {
namespace {
std::uint16_t g_currentId = 0;
}

std::uint16_t ContextData::GetNextId() {
    return g_currentId++;
}
std::uint16_t ContextData::PeekNextId() {
    return g_currentId;
}

ServiceLocatorContext::ServiceLocatorContext()
    : _logger("ServiceLocatorContext", true),
      _denseArray(InitialDenseSize),
      _directArray(InitialDirectSize, 0) {}

// Copies the top set bit of v - 1 into all lower bits, then adds one. For 129, 128 becomes 255 and
// gives 256; starting from v - 1 keeps 256 at 256.
int ServiceLocatorContext::GetHighestPowerOfTwo(int v) {
    unsigned x = static_cast<unsigned>(v - 1);
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return static_cast<int>(x + 1);
}

void ServiceLocatorContext::Register(std::uint16_t index, ServiceContainer container) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (index >= _directArray.size()) {
        // The table must hold position index itself, hence index + 1: id 128 asks for 129 and gets
        // 256. New entries are 0, meaning not registered.
        _directArray.resize(static_cast<std::size_t>(GetHighestPowerOfTwo(index + 1)), 0);
        _logger.LogWarning("The size of context has grown, increase the directInitialSize at least to {0}",
                           _directArray.size());
    }
    // n is the slot plus one, because 0 in the direct table is taken; the first registration
    // stores 1 and uses slot 0.
    std::uint16_t n = ++_currentDenseIndex;
    if (n > _denseArray.size()) {
        _denseArray.resize(_denseArray.size() * 2);
        _logger.LogWarning("The size of context has grown, increase the denseInitialSize at least to {0}",
                           _denseArray.size());
    }
    _directArray[index] = n;
    _denseArray[n - 1] = std::move(container);
    // Must follow both writes above, since it reads the entry and the container.
    UpdateResolved(index);
}

void ServiceLocatorContext::UpdateResolved(std::uint16_t id) {
    if (id >= kResolvedSize) return;
    void* resolved = nullptr;
    if (id < _directArray.size() && _directArray[id] != 0) {
        const ServiceContainer& container = _denseArray[_directArray[id] - 1u];
        // A factory not yet run must go through the slow path, which runs it.
        if (_isComposed || !container.FactoryMethod) resolved = container.Instance.get();
    }
    _resolved[id] = resolved;
}

ServiceInstance ServiceLocatorContext::Build(std::size_t slot) {
    ServiceContainer& container = _denseArray[slot];
    // Still set only when this factory's own call chain has come back to it.
    if (container.Building) {
        throw std::logic_error("Circular dependency: the factory of '" + container.TypeName +
                               "' asks, directly or through others, for its own service");
    }
    container.Building = true;
    // The factory may register more and grow the table: keep a copy and re-find the slot after.
    auto factory = container.FactoryMethod;
    try {
        ServiceInstance built = factory(*this);
        _denseArray[slot].Building = false;
        return built;
    } catch (...) {
        // A factory that disposed the context before throwing leaves no slot to reset.
        if (slot < _denseArray.size()) _denseArray[slot].Building = false;
        throw;
    }
}

std::shared_ptr<void> ServiceLocatorContext::GetById(std::uint16_t id) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (id >= _directArray.size() || _directArray[id] == 0) return nullptr;
    const std::size_t slot = _directArray[id] - 1u;
    const ServiceContainer& container = _denseArray[slot];
    // Once composed, look-ups run no factory: one registered later reads as null.
    if (_isComposed || !container.FactoryMethod) return container.Instance;
    ServiceInstance built = Build(slot);
    ServiceContainer& same = _denseArray[slot];
    // Replaces the container in the same slot, without its factory, so CompleteComposition skips
    // it and the service is built once.
    same = ServiceContainer(built.Instance, std::move(same.TypeName));
    UpdateResolved(id);
    return built.Instance;
}

void* ServiceLocatorContext::BorrowById(std::uint16_t id) {
    // The context keeps the instance in its slot, so the pointer outlives this temporary.
    return GetById(id).get();
}

void ServiceLocatorContext::CompleteComposition() {
    ENGINE_ASSERT_MAIN_THREAD();
    // The length is re-read at every step: slots appended meanwhile are visited too.
    for (std::size_t i = 0; i < _denseArray.size(); ++i) {
        if (!_denseArray[i].FactoryMethod) continue;
        ServiceInstance built = Build(i);
        // Index is the type id, not the slot. The instance goes to a new slot without a factory,
        // which the loop later passes over.
        Register(built.Index, ServiceContainer(built.Instance, _denseArray[i].TypeName));
    }
    // Set before the refresh because UpdateResolved reads it; a throwing factory leaves it false.
    _isComposed = true;
    // Every type now resolves to its slot's instance, whatever its slot holds.
    for (std::size_t id = 0; id < kResolvedSize; ++id) UpdateResolved(static_cast<std::uint16_t>(id));
}

// Drops the context's references without calling anything on the services. With the direct table
// empty, every id is out of range and reads null; the raw pointers need clearing separately.
void ServiceLocatorContext::Dispose() {
    ENGINE_ASSERT_MAIN_THREAD();
    _denseArray.clear();
    _directArray.clear();
    _resolved.fill(nullptr);
    _currentDenseIndex = 0;
}

std::size_t ServiceLocatorContext::RegistrationCount() const {
    std::size_t n = 0;
    // Counts slots, not types: a type registered twice counts twice, and unused slots hold neither
    // member.
    for (const auto& c : _denseArray) {
        if (c.Instance || c.FactoryMethod) ++n;
    }
    return n;
}

}  // namespace qmodules::service_locator
