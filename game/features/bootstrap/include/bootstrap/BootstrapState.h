#pragma once
// BootstrapState: the initial root state. Its Run starts, without waiting, the one sequence that
// starts the program's services in a fixed order (timers and the flow tracker; the three stores;
// the device data; the analytics service, session analytics, the session tracker over the device
// data and the attribution proxy; the analytics composition with that proxy alone), starts the
// user properties and the advertising services without waiting for them, then asks the root
// controller for the main menu. A failing step ends the sequence there with an error, naming
// the step and the failure, in the debug log; the game then stays in this state. A service missing
// from the context is held as null and fails the first step that uses it.
#include <memory>

#include "analytics_core/api/AnalyticsService.h"
#include "analytics_session_consent/api/SessionAnalytics.h"
#include "application_flow_tracker/api/FlowTracker.h"
#include "application_root_api/IRootStateHandler.h"
#include "attribution_proxy/api/AttributionProxy.h"
#include "device/DeviceDataProvider.h"
#include "installation_token/api/InstallationTokenProvider.h"
#include "persistent_storage/api/PersistentStorage.h"
#include "runtime_state_machine/api/StateBase.h"
#include "secure_storage/api/AbstractSecureStorage.h"
#include "service_locator/api/AbstractContext.h"
#include "session_tracker/api/SessionTracker.h"
#include "timer/TimerHandler.h"
#include "value_logger/api/Logger.h"

namespace game {

class BootstrapState final : public qmodules::runtime_state_machine::StateBase {
  public:
    BootstrapState(std::shared_ptr<qmodules::service_locator::AbstractContext> abstractContext,
                   std::shared_ptr<IRootStateHandler> stateHandler);

    engine::tasks::Task<void> OnEnter(engine::tasks::CancellationToken cancellationToken) override;
    void Run() override;
    engine::tasks::Task<void> OnExit(engine::tasks::CancellationToken cancellationToken) override;
    // The advertising services (see AdvertisementStartup); the task may outlive this state.
    engine::tasks::Task<void> InitializeAdvertisementServicesAsync(bool hasUserConsent);

    // The running sequence (for tests). It fails only with a cancellation (shutdown); any other
    // failure is logged with its step and ends it.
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
    std::shared_ptr<qmodules::analytics_core::AnalyticsService> _analyticsCore;
    std::shared_ptr<qmodules::attribution_proxy::AttributionProxy> _attributionProxy;
    std::shared_ptr<qmodules::analytics_session_consent::SessionAnalytics> _sessionAnalytics;
    std::shared_ptr<qmodules::session_tracker::SessionTracker> _sessionTracker;
    qmodules::value_logger::Logger _logger;
};

}  // namespace game
