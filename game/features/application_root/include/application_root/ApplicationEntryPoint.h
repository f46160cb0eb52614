#pragma once
// The scene component the whole program starts from. Its start hook composes the service context
// from the environment, the outside libraries and the processor list, adds the root services,
// completes the composition and starts the root controller; its destroy hook disposes the context,
// then the controller.
#include <memory>
#include <string>

#include "application_root/RootContext.h"
#include "application_root/RootGameController.h"
#include "engine/core/Component.h"

namespace game {

class ApplicationEntryPoint final : public engine::Component {
  public:
    ProcessorList scriptableContextProcessors;
    // The game's one file system and data folder, and the outside libraries the modules drive, set
    // by whoever places the entry point.
    std::shared_ptr<engine::platform::Environment> environment;
    ServiceLibraries libraries;

    // Composes a throwaway context from the same list and libraries (composition calls none of
    // them), over an in-memory environment so that no file is touched; true and "Context is valid!"
    // in the debug log on success, false and the failure in the debug log otherwise.
    static bool ValidateRootContext(const ProcessorList& processors, const ServiceLibraries& libraries);

    const std::shared_ptr<qmodules::service_locator::ServiceLocatorContext>& Context() const {
        return _serviceLocatorContext;
    }
    const std::shared_ptr<RootGameController>& Controller() const { return _rootGameController; }

  protected:
    void OnStart() override;
    void OnDestroy() override;

  private:
    std::shared_ptr<RootGameController> _rootGameController;
    std::shared_ptr<qmodules::service_locator::ServiceLocatorContext> _serviceLocatorContext;
};

}  // namespace game
