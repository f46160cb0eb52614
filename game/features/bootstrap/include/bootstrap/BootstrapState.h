#pragma once
// BootstrapState: the initial root state. Its Run starts, without waiting, the one sequence that
// starts the program's services in a fixed order (timers and the flow tracker; the three stores;
// the device data), then asks the root controller for the main menu. A failing step ends the
// sequence there; the failure reaches the unobserved-exception handler.
#include <memory>

#include "application_flow_tracker/api/FlowTracker.h"
#include "application_root/IRootStateHandler.h"
#include "device/DeviceDataProvider.h"
#include "installation_token/api/InstallationTokenProvider.h"
#include "persistent_storage/api/PersistentStorage.h"
#include "runtime_state_machine/api/StateBase.h"
#include "secure_storage/api/AbstractSecureStorage.h"
#include "service_locator/api/AbstractContext.h"
#include "timer/TimerHandler.h"

namespace game {

class BootstrapState final : public qmodules::runtime_state_machine::StateBase {
  public:
    BootstrapState(std::shared_ptr<qmodules::service_locator::AbstractContext> abstractContext,
                   std::shared_ptr<IRootStateHandler> stateHandler);

    engine::tasks::Task<void> OnEnter(engine::tasks::CancellationToken cancellationToken) override;
    void Run() override;
    engine::tasks::Task<void> OnExit(engine::tasks::CancellationToken cancellationToken) override;
    engine::tasks::Task<void> InitializeAdvertisementServicesAsync(bool hasUserConsent);

    // The running sequence (for tests).
    engine::tasks::Task<void> InitializeAndRunAsync();

  private:
    std::shared_ptr<qmodules::service_locator::AbstractContext> _abstractContext;
    std::shared_ptr<IRootStateHandler> _stateHandler;
    std::shared_ptr<TimerHandler> _timerHandler;
    std::shared_ptr<qmodules::application_flow_tracker::FlowTracker> _applicationFlowTracker;
    std::shared_ptr<qmodules::persistent_storage::PersistentStorage> _persistentStorage;
    std::shared_ptr<qmodules::secure_storage::AbstractSecureStorage> _secureStorage;
    std::shared_ptr<qmodules::installation_token::InstallationTokenProvider> _installationTokenProvider;
    std::shared_ptr<DeviceDataProvider> _dataProvider;
};

}  // namespace game
