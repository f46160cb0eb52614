#include "core/states/CoreGameState.h"

#include "core/ui/CoreGameplayUIContainer.h"
#include "disposable/DisposablesExtensions.h"
#include "engine/core/Time.h"

namespace game {

CoreGameState::CoreGameState(std::shared_ptr<qmodules::service_locator::AbstractContext> abstractContext,
                             std::shared_ptr<IRootStateHandler> stateHandler)
    : _abstractContext(std::move(abstractContext)), _stateHandler(std::move(stateHandler)) {
    _deviceDataProvider = _abstractContext->Get<DeviceDataProvider>();
}

engine::tasks::Task<void> CoreGameState::OnEnter(engine::tasks::CancellationToken cancellationToken) {
    auto controller = std::make_shared<CoreGameplayController>(_abstractContext, _deviceDataProvider);
    Disposables.Push(controller);
    _coreGameplayController = controller;
    co_await controller->Initialize(cancellationToken);

    if (auto* ui = controller->CoreGameplayContext()->CoreGameplayUIContainer().Get()) {
        _goToMainMenuSubscription = ui->GoToMainMenu.Add([this] { OnGoToMainMenu(); });
        // Newest on the stack, so the run cannot be left again while it is being torn down.
        AddDisposable(Disposables, [this] { _goToMainMenuSubscription.Dispose(); });
    }
}

void CoreGameState::OnGoToMainMenu() {
    _goToMainMenuSubscription.Dispose();
    _stateHandler->MoveToMainMenu();
}

engine::tasks::Task<void> CoreGameState::OnExit(engine::tasks::CancellationToken) {
    engine::Time::SetTimeScale(1);
    return engine::tasks::CompletedTask();
}

}  // namespace game
