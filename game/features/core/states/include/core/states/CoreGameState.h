#pragma once
// CoreGameState: the root state of a run. Entering builds a CoreGameplayController (disposed with
// the state) and, once the run is built, listens for the interface's GoToMainMenu, which asks the
// root controller for the main menu once. A run that cannot be built is logged and its entry still
// completes (so the loading overlay hides); Run then asks for the main menu, and leaving disposes
// what was built. A cancelled entry (shutdown) fails as it is. Leaving sets the time scale back to 1.
// Main thread only.
#include <memory>

#include "application_root_api/IRootStateHandler.h"
#include "core/states/CoreGameplayController.h"
#include "device/DeviceDataProvider.h"
#include "engine/events/Event.h"
#include "runtime_state_machine/api/StateBase.h"
#include "service_locator/api/AbstractContext.h"

namespace game {

class CoreGameState final : public qmodules::runtime_state_machine::StateBase {
  public:
    CoreGameState(std::shared_ptr<qmodules::service_locator::AbstractContext> abstractContext,
                  std::shared_ptr<IRootStateHandler> stateHandler);

    engine::tasks::Task<void> OnEnter(engine::tasks::CancellationToken cancellationToken) override;
    void Run() override;
    engine::tasks::Task<void> OnExit(engine::tasks::CancellationToken cancellationToken) override;

    // The run's controller; null before entry.
    CoreGameplayController* Controller() const { return _coreGameplayController.get(); }

  private:
    void OnGoToMainMenu();

    std::shared_ptr<qmodules::service_locator::AbstractContext> _abstractContext;
    std::shared_ptr<DeviceDataProvider> _deviceDataProvider;
    std::shared_ptr<IRootStateHandler> _stateHandler;
    std::shared_ptr<CoreGameplayController> _coreGameplayController;
    engine::events::Subscription _goToMainMenuSubscription;
    bool _buildFailed = false;
};

}  // namespace game
