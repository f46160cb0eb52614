/*
 * Gathers the start-up services when the state is built, and checks and starts them one after
 * another in a detached coroutine. The order carries dependencies: device data is ready before the
 * session tracker receives it, and the attribution proxy is initialized before the analytics
 * composition takes it. A step label is moved forward ahead of each call and ends up in the error
 * message if that call throws. The move to the main menu comes last, so any earlier failure keeps
 * the game out of it.
 */
#include "bootstrap/BootstrapState.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "bootstrap/UserPropertiesStartup.h"
#include "engine/log/DebugLog.h"

namespace game {

namespace {
// Turns a null service into an exception that carries its name. With no session tracker
// registered, the log reads "Bootstrap step 0 (the services from the context) failed:
// SessionTracker is not registered in the context".
template <class T>
std::shared_ptr<T> Require(const std::shared_ptr<T>& service, const char* name) {
    if (!service) throw std::logic_error(std::string(name) + " is not registered in the context");
    return service;
}
}  // namespace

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

engine::tasks::Task<void> BootstrapState::InitializeAdvertisementServicesAsync(bool) {
    return engine::tasks::CompletedTask();
}

engine::tasks::Task<void> BootstrapState::InitializeAndRunAsync() {
    // Named before each call, so that a failure says where the start-up stopped.
    std::string step = "0 (the services from the context)";
    // Copied into the coroutine because the handler below can run after a wait, when the state
    // that owns _logger may be gone.
    auto logger = _logger;
    try {
        // The services and the handler are held here: the state may be disposed while a step waits.
        auto timerHandler = Require(_timerHandler, "TimerHandler");
        auto flowTracker = Require(_applicationFlowTracker, "FlowTracker");
        auto persistentStorage = Require(_persistentStorage, "PersistentStorage");
        auto secureStorage = Require(_secureStorage, "AbstractSecureStorage");
        auto tokenProvider = Require(_installationTokenProvider, "InstallationTokenProvider");
        auto dataProvider = Require(_dataProvider, "DeviceDataProvider");
        auto analyticsCore = Require(_analyticsCore, "AnalyticsService");
        auto sessionAnalytics = Require(_sessionAnalytics, "SessionAnalytics");
        auto sessionTracker = Require(_sessionTracker, "SessionTracker");
        auto attributionProxy = Require(_attributionProxy, "AttributionProxy");
        auto stateHandler = _stateHandler;
        auto abstractContext = _abstractContext;

        step = "1.1 (TimerHandler.Initialize)";
        timerHandler->Initialize();
        step = "1.1 (TimerHandler.Run)";
        timerHandler->Run();
        step = "1.2 (FlowTracker.Initialize)";
        flowTracker->Initialize();

        step = "2.1 (PersistentStorage.Initialize)";
        persistentStorage->Initialize();
        step = "2.2 (AbstractSecureStorage.Initialize)";
        secureStorage->Initialize();
        step = "2.3 (InstallationTokenProvider.Initialize)";
        tokenProvider->Initialize();

        step = "3 (DeviceDataProvider.InitializeAsync)";
        // The first real wait of the sequence. The session tracker is given this provider below
        // and expects its data to be loaded, so this cannot be detached like the user properties.
        co_await dataProvider->InitializeAsync();

        step = "4.1 (AnalyticsService.Initialize)";
        analyticsCore->Initialize();
        step = "4.2 (SessionAnalytics.Initialize)";
        sessionAnalytics->Initialize();
        step = "4.3 (SessionTracker.Initialize)";
        sessionTracker->Initialize(dataProvider);
        step = "4.4 (AttributionProxy.Initialize)";
        attributionProxy->Initialize();
        step = "4.5 (AnalyticsService.CompleteCompositionAsync)";
        std::vector<std::shared_ptr<qmodules::analytics_core::IAnalyticsProxy>> proxies;
        // The composition gets the attribution proxy alone, already initialized in step 4.4. A
        // further proxy would have to be started before it joins this list.
        proxies.push_back(attributionProxy);
        co_await analyticsCore->CompleteCompositionAsync(std::move(proxies));
        // Not awaited: the menu does not wait for the stored user properties.
        engine::tasks::Forget(UserPropertiesStartup::RunAsync(abstractContext));

        step = "5 (IRootStateHandler.MoveToMainMenu)";
        // This only requests the move: the controller detaches the transition, and it returns
        // without acting once it has been disposed.
        stateHandler->MoveToMainMenu();
    } catch (const engine::tasks::OperationCanceledException&) {
        // Caught ahead of the general handler so that a shutdown is not logged as a failed step;
        // rethrowing lets the task end as cancelled.
        throw;  // the program is shutting down
    } catch (const std::exception& e) {
        // A failure while loading device data reads "Bootstrap step 3
        // (DeviceDataProvider.InitializeAsync) failed: " followed by the exception's text. The
        // exception stops here, so the task completes normally and the state simply never asks for
        // the menu.
        const std::string message = std::string("Bootstrap step ") + step + " failed: " + e.what();
        logger.LogError(message);
        engine::log::DebugLog::Error(message);
    }
}

}  // namespace game
