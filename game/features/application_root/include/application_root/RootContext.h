#pragma once
// The composition steps that belong to the application rather than to a module.
#include <memory>
#include <vector>

#include "application_root_api/ServiceLibraries.h"
#include "engine/platform/Environment.h"
#include "service_locator/api/ScriptableContextProcessor.h"
#include "service_locator/api/ServiceLocatorContext.h"

namespace game {

using ProcessorList = std::vector<std::shared_ptr<qmodules::service_locator::ScriptableContextProcessor>>;

class RootContext {
  public:
    // The environment and the outside libraries first (every module that touches files, or drives a
    // library, takes them from the context), then each processor's immediate then deferred systems,
    // in list order; then the root registrations. A null environment or a null entry stops the
    // composition there with std::invalid_argument.
    static void PrepareApplicationContext(
        qmodules::service_locator::ServiceLocatorContext& applicationContext, const ProcessorList& processors,
        std::shared_ptr<engine::platform::Environment> environment, const ServiceLibraries& libraries);
    static void PrepareEnvironment(qmodules::service_locator::ServiceLocatorContext& applicationContext,
                                   std::shared_ptr<engine::platform::Environment> environment);
    // Registers each library that is set, under its interface.
    static void PrepareLibraries(qmodules::service_locator::ServiceLocatorContext& applicationContext,
                                 const ServiceLibraries& libraries);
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
