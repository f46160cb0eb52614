#pragma once
// The composition steps that belong to the application rather than to a module.
#include <memory>
#include <vector>

#include "service_locator/api/ScriptableContextProcessor.h"
#include "service_locator/api/ServiceLocatorContext.h"

namespace game {

using ProcessorList = std::vector<std::shared_ptr<qmodules::service_locator::ScriptableContextProcessor>>;

class RootContext {
  public:
    // Each processor's immediate then deferred systems, in list order; then the root registrations.
    // A null entry stops the composition there with std::invalid_argument.
    static void PrepareApplicationContext(
        qmodules::service_locator::ServiceLocatorContext& applicationContext,
        const ProcessorList& processors);
    static void PrepareZeroDependentElements(
        qmodules::service_locator::ServiceLocatorContext& applicationContext);
    static void PrepareDependentElements(
        qmodules::service_locator::ServiceLocatorContext& applicationContext);

    // Resolves the keys of settings assets into processors; an empty key (an unset entry) gives a
    // null entry, which stops the composition there. Throws std::runtime_error naming a key that is
    // missing or is not a context processor.
    static ProcessorList LoadProcessors(const std::vector<std::string>& keys);
};

}  // namespace game
