#include "bootstrap/BootstrapState.h"

#include <string>
#include <vector>

#include "bootstrap/AdvertisementStartup.h"
#include "bootstrap/UserPropertiesStartup.h"
#include "engine/core/NullReference.h"
#include "engine/log/DebugLog.h"

namespace game {

BootstrapState::BootstrapState(std::shared_ptr<qmodules::service_locator::AbstractContext> abstractContext,
                               std::shared_ptr<IRootStateHandler> stateHandler)
    : _abstractContext(std::move(abstractContext)),
      _stateHandler(std::move(stateHandler)),
      _logger(qmodules::value_logger::Logger::GetLogger<BootstrapState>()) {
    // Lookup results are stored unchecked, so a null pointer surfaces later, through Require,
    // where it is logged as a named step and does not escape from the constructor.
    _timerHandler = _abstractContext->Get<TimerHandler>();
    _applicationFlowTracker = _abstractContext->Get<qmodules::application_flow_tracker::FlowTracker>();
    _persistentStorage = _abstractContext->Get<qmodules::persistent_storage::PersistentStorage>();
    _secureStorage = _abstractContext->Get<qmodules::secure_storage::AbstractSecureStorage>();
    _installationTokenProvider =
        _abstractContext->Get<qmodules::installation_token::InstallationTokenProvider>();
    _dataProvider = _abstractContext->Get<DeviceDataProvider>();
    _analyticsCore = _abstractContext->Get<qmodules::analytics_core::AnalyticsService>();
    _sessionAnalytics = _abstractContext->Get<qmodules::analytics_session_consent::SessionAnalytics>();
    _sessionTracker = _abstractContext->Get<qmodules::session_tracker::SessionTracker>();
    _attributionProxy = _abstractContext->Get<qmodules::attribution_proxy::AttributionProxy>();
}

engine::tasks::Task<void> BootstrapState::OnEnter(engine::tasks::CancellationToken) {
    return engine::tasks::CompletedTask();
}

void BootstrapState::Run() {
    // The task is detached: nobody awaits it, which is why the coroutine has to log its own
    // failures.
    engine::tasks::Forget(InitializeAndRunAsync());
}

engine::tasks::Task<void> BootstrapState::OnExit(engine::tasks::CancellationToken) {
    return engine::tasks::CompletedTask();
}

// Not a coroutine: the start-up outlives this state, so it holds the context, not `this`.
engine::tasks::Task<void> BootstrapState::InitializeAdvertisementServicesAsync(bool hasUserConsent) {
    return AdvertisementStartup::RunAsync(_abstractContext, hasUserConsent);
}

engine::tasks::Task<void> BootstrapState::InitializeAndRunAsync() {
    // Named before each call, so that a failure says where the start-up stopped.
    std::string step;
    auto logger = _logger;
    try {
        // The services and the handler are held here: the state may be disposed while a step waits.
        // One missing from the context is null and fails the step that first uses it.
        auto timerHandler = _timerHandler;
        auto flowTracker = _applicationFlowTracker;
        auto persistentStorage = _persistentStorage;
        auto secureStorage = _secureStorage;
        auto tokenProvider = _installationTokenProvider;
        auto dataProvider = _dataProvider;
        auto analyticsCore = _analyticsCore;
        auto sessionAnalytics = _sessionAnalytics;
        auto sessionTracker = _sessionTracker;
        auto attributionProxy = _attributionProxy;
        auto stateHandler = _stateHandler;
        auto abstractContext = _abstractContext;
        using engine::Use;

        step = "1.1 (TimerHandler.Initialize)";
        Use(timerHandler, "TimerHandler").Initialize();
        step = "1.1 (TimerHandler.Run)";
        timerHandler->Run();
        step = "1.2 (FlowTracker.Initialize)";
        Use(flowTracker, "FlowTracker").Initialize();

        step = "2.1 (PersistentStorage.Initialize)";
        Use(persistentStorage, "PersistentStorage").Initialize();
        step = "2.2 (AbstractSecureStorage.Initialize)";
        Use(secureStorage, "AbstractSecureStorage").Initialize();
        step = "2.3 (InstallationTokenProvider.Initialize)";
        Use(tokenProvider, "InstallationTokenProvider").Initialize();

        step = "3 (DeviceDataProvider.InitializeAsync)";
        co_await Use(dataProvider, "DeviceDataProvider").InitializeAsync();

        step = "4.1 (AnalyticsService.Initialize)";
        Use(analyticsCore, "AnalyticsService").Initialize();
        step = "4.2 (SessionAnalytics.Initialize)";
        Use(sessionAnalytics, "SessionAnalytics").Initialize();
        step = "4.3 (SessionTracker.Initialize)";
        Use(sessionTracker, "SessionTracker").Initialize(dataProvider);
        step = "4.4 (AttributionProxy.Initialize)";
        Use(attributionProxy, "AttributionProxy").Initialize();
        step = "4.5 (AnalyticsService.CompleteCompositionAsync)";
        std::vector<std::shared_ptr<qmodules::analytics_core::IAnalyticsProxy>> proxies;
        proxies.push_back(attributionProxy);
        co_await analyticsCore->CompleteCompositionAsync(std::move(proxies));
        // Not awaited: the menu does not wait for the stored user properties.
        engine::tasks::Forget(UserPropertiesStartup::RunAsync(abstractContext));
        // Nor for the ad libraries: the advertising step, through the local context, since this state
        // may be gone by now. The consent flow is never run, so the ad network is told the player
        // has not consented.
        engine::tasks::Forget(AdvertisementStartup::RunAsync(abstractContext, false));

        step = "5 (IRootStateHandler.MoveToMainMenu)";
        Use(stateHandler, "IRootStateHandler").MoveToMainMenu();
    } catch (const engine::tasks::OperationCanceledException&) {
        throw;  // the program is shutting down
    } catch (const std::exception& e) {
        const std::string message = std::string("Bootstrap step ") + step + " failed: " + e.what();
        logger.LogError(message);
        engine::log::DebugLog::Error(message);
    }
}

}  // namespace game
