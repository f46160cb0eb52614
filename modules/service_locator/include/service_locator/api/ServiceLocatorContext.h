#pragma once
// ServiceLocatorContext: the registry every module composes its services into. Look-up is two array
// reads: the type id indexes a direct table whose entry (1 + slot) indexes a dense table of
// containers. Set registers an instance or a factory; every registration takes a new slot and
// re-points the type. Before composition, Get of a factory-registered type builds it on the spot,
// once; CompleteComposition runs the remaining factories in slot order. A factory that asks, directly
// or through others, for its own service fails with std::logic_error naming the type. Dispose only
// forgets the services. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/IDisposable.h"
#include "engine/core/TypeName.h"
#include "service_locator/api/AbstractContext.h"
#include "value_logger/api/Logger.h"

namespace qmodules::service_locator {

struct ServiceInstance {
    ServiceInstance(std::uint16_t index, std::shared_ptr<void> instance)
        : Instance(std::move(instance)), Index(index) {}
    std::shared_ptr<void> Instance;
    std::uint16_t Index;
};

struct ServiceContainer {
    using ServiceFactoryMethod = std::function<ServiceInstance(AbstractContext&)>;
    ServiceContainer() = default;
    explicit ServiceContainer(std::shared_ptr<void> instance, std::string typeName = {})
        : Instance(std::move(instance)), TypeName(std::move(typeName)) {}
    explicit ServiceContainer(ServiceFactoryMethod factory, std::string typeName = {})
        : FactoryMethod(std::move(factory)), TypeName(std::move(typeName)) {}

    std::shared_ptr<void> Instance;
    ServiceFactoryMethod FactoryMethod;
    std::string TypeName;  // for the cycle error
    bool Building = false;
};

class ServiceLocatorContext final : public AbstractContext, public engine::IDisposable {
  public:
    static constexpr std::size_t InitialDirectSize = 128;
    static constexpr std::size_t InitialDenseSize = 64;

    ServiceLocatorContext();

    template <class T>
    void Set(std::shared_ptr<T> instance) {
        Register(ContextEntity<T>::Id(), ServiceContainer(std::static_pointer_cast<void>(std::move(instance)),
                                                          engine::ShortTypeName<T>()));
    }

    template <class TParam>
    void Set(std::function<std::shared_ptr<TParam>(AbstractContext&)> factoryMethod) {
        const std::uint16_t id = ContextEntity<TParam>::Id();
        Register(id, ServiceContainer(
                         [id, factoryMethod = std::move(factoryMethod)](AbstractContext& context) {
                             return ServiceInstance(id,
                                                    std::static_pointer_cast<void>(factoryMethod(context)));
                         },
                         engine::ShortTypeName<TParam>()));
    }
    // Lets a lambda be passed without spelling std::function: SetFactory<T>([](auto& c) { ... }).
    template <class TParam, class F>
    void SetFactory(F&& factory) {
        Set<TParam>(std::function<std::shared_ptr<TParam>(AbstractContext&)>(std::forward<F>(factory)));
    }

    // Non-virtual fast path for callers that hold the concrete context.
    template <class T>
    std::shared_ptr<T> Get() {
        return std::static_pointer_cast<T>(GetById(ContextEntity<T>::Id()));
    }
    using AbstractContext::GetBorrowed;

    void CompleteComposition();
    void Dispose() override;

    bool IsComposed() const { return _isComposed; }
    std::uint16_t DenseCount() const { return _currentDenseIndex; }
    std::size_t DirectSize() const { return _directArray.size(); }
    std::size_t DenseSize() const { return _denseArray.size(); }
    std::size_t RegistrationCount() const;

    // The smallest power of two that is at least v (v >= 1).
    static int GetHighestPowerOfTwo(int v);

  protected:
    std::shared_ptr<void> GetById(std::uint16_t id) override;
    void* BorrowById(std::uint16_t id) override;

  private:
    void Register(std::uint16_t index, ServiceContainer container);
    ServiceInstance Build(std::size_t slot);
    // Refreshes the borrowed-look-up entry of type id `id` from its current slot.
    void UpdateResolved(std::uint16_t id);

    value_logger::Logger _logger;
    std::uint16_t _currentDenseIndex = 0;
    std::vector<ServiceContainer> _denseArray;
    std::vector<std::uint16_t> _directArray;
    bool _isComposed = false;
};

}  // namespace qmodules::service_locator
