#include "core/states/CoreGameState.h"

#include "core/ui/CoreGameplayUIContainer.h"
#include "disposable/DisposablesExtensions.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"

namespace game {

CoreGameState::CoreGameState(std::shared_ptr<qmodules::service_locator::AbstractContext> abstractContext,
                             std::shared_ptr<IRootStateHandler> stateHandler)
    : _abstractContext(std::move(abstractContext)), _stateHandler(std::move(stateHandler)) {
    ENGINE_ASSERT_MAIN_THREAD();
    _deviceDataProvider = _abstractContext->Get<DeviceDataProvider>();
}

engine::tasks::Task<void> CoreGameState::OnEnter(engine::tasks::CancellationToken cancellationToken) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto controller = std::make_shared<CoreGameplayController>(_abstractContext, _deviceDataProvider);
    Disposables.Push(controller);
    _coreGameplayController = controller;
    try {
        co_await controller->Initialize(cancellationToken);
    } catch (const engine::tasks::OperationCanceledException&) {
        throw;  // shutting down: nothing to go back to
    } catch (const std::exception& e) {
        // Entering completes, so the loading overlay hides; Run then goes back to the menu.
        engine::log::DebugLog::Error(std::string("CoreGameState: the run could not be built: ") + e.what());
        _buildFailed = true;
        co_return;
    }

    if (auto* ui = controller->CoreGameplayContext()->CoreGameplayUIContainer().Get()) {
        _goToMainMenuSubscription = ui->GoToMainMenu.Add([this] { OnGoToMainMenu(); });
        // Newest on the stack, so the run cannot be left again while it is being torn down.
        AddDisposable(Disposables, [this] { _goToMainMenuSubscription.Dispose(); });
    }
}

void CoreGameState::Run() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_buildFailed) _stateHandler->MoveToMainMenu();
}

void CoreGameState::OnGoToMainMenu() {
    _goToMainMenuSubscription.Dispose();
    _stateHandler->MoveToMainMenu();
}

engine::tasks::Task<void> CoreGameState::OnExit(engine::tasks::CancellationToken) {
    ENGINE_ASSERT_MAIN_THREAD();
    engine::Time::SetTimeScale(1);
    return engine::tasks::CompletedTask();
}

}  // namespace game
