#include "bootstrap/BootstrapState.h"

#include <stdexcept>

namespace game {

namespace {
template <class T>
std::shared_ptr<T> Require(const std::shared_ptr<T>& service, const char* name) {
    if (!service) throw std::logic_error(std::string(name) + " is not registered in the context");
    return service;
}
}  // namespace

BootstrapState::BootstrapState(std::shared_ptr<qmodules::service_locator::AbstractContext> abstractContext,
                               std::shared_ptr<IRootStateHandler> stateHandler)
    : _abstractContext(std::move(abstractContext)), _stateHandler(std::move(stateHandler)) {
    _timerHandler = _abstractContext->Get<TimerHandler>();
    _applicationFlowTracker = _abstractContext->Get<qmodules::application_flow_tracker::FlowTracker>();
    _persistentStorage = _abstractContext->Get<qmodules::persistent_storage::PersistentStorage>();
    _secureStorage = _abstractContext->Get<qmodules::secure_storage::AbstractSecureStorage>();
    _installationTokenProvider =
        _abstractContext->Get<qmodules::installation_token::InstallationTokenProvider>();
    _dataProvider = _abstractContext->Get<DeviceDataProvider>();
}

engine::tasks::Task<void> BootstrapState::OnEnter(engine::tasks::CancellationToken) {
    return engine::tasks::CompletedTask();
}

void BootstrapState::Run() {
    engine::tasks::Forget(InitializeAndRunAsync());
}

engine::tasks::Task<void> BootstrapState::OnExit(engine::tasks::CancellationToken) {
    return engine::tasks::CompletedTask();
}

engine::tasks::Task<void> BootstrapState::InitializeAdvertisementServicesAsync(bool) {
    return engine::tasks::CompletedTask();
}

engine::tasks::Task<void> BootstrapState::InitializeAndRunAsync() {
    // The services and the handler are held here: the state may be disposed while a step waits.
    auto timerHandler = Require(_timerHandler, "TimerHandler");
    auto flowTracker = Require(_applicationFlowTracker, "FlowTracker");
    auto persistentStorage = Require(_persistentStorage, "PersistentStorage");
    auto secureStorage = Require(_secureStorage, "AbstractSecureStorage");
    auto tokenProvider = Require(_installationTokenProvider, "InstallationTokenProvider");
    auto dataProvider = Require(_dataProvider, "DeviceDataProvider");
    auto stateHandler = _stateHandler;

    timerHandler->Initialize();
    timerHandler->Run();
    flowTracker->Initialize();

    persistentStorage->Initialize();
    secureStorage->Initialize();
    tokenProvider->Initialize();

    co_await dataProvider->InitializeAsync();

    stateHandler->MoveToMainMenu();
}

}  // namespace game
