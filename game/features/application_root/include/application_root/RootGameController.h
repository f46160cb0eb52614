#pragma once
// RootGameController: owns the application's life after composition. Init sets the frame rate,
// applies the stored sound switch and starts (without awaiting) the loading of the event system and
// the main canvas, the loading hook and the root state machine (bootstrap -> main menu <-> gameplay).
// It is the IRootStateHandler the states move on through. Dispose cancels its token, then disposes
// what it made, newest first; a move asked for after Dispose does nothing. Main thread only.
#include <memory>

#include "application_root/LoadingStateMachineHook.h"
#include "application_root/RootStateMachineTrigger.h"
#include "application_root_api/IRootStateHandler.h"
#include "asset_provider/AssetProviderFactory.h"
#include "asset_provider/IAssetProvider.h"
#include "component_tracker/ComponentTracker.h"
#include "engine/core/DisposableStack.h"
#include "engine/core/IDisposable.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"
#include "runtime_state_machine/api/StateMachine.h"
#include "service_locator/api/AbstractContext.h"

namespace game {

class RootGameController final : public IRootStateHandler,
                                 public engine::IDisposable,
                                 public std::enable_shared_from_this<RootGameController> {
  public:
    static constexpr const char* MainCanvasKey = "MainCanvas";
    static constexpr const char* EventSystemKey = "EventSystem";
    using RootStateMachine = qmodules::runtime_state_machine::StateMachine<RootStateMachineTrigger>;

    explicit RootGameController(
        std::shared_ptr<qmodules::service_locator::AbstractContext> applicationContext);

    void Init();
    void MoveToMainMenu() override;
    void MoveToCoreGameplay() override;
    void Dispose() override;

    // For tests and tools.
    const engine::DisposableStack& Disposables() const { return _disposables; }
    RootStateMachine* StateMachine() const { return _stateMachine.get(); }
    LoadingStateMachineHook* LoadingHook() const { return _loadingStateMachineHook.get(); }
    engine::tasks::CancellationToken Token() const { return _cancellationTokenSource->Token(); }

  private:
    engine::tasks::Task<void> InternalInitialize(std::shared_ptr<AssetProviderFactory> assetProviderFactory,
                                                 engine::tasks::CancellationToken cancellationToken);
    engine::tasks::Task<void> PrepareMainScene(engine::tasks::CancellationToken cancellationToken);
    void PrepareStateMachine();

    std::shared_ptr<qmodules::service_locator::AbstractContext> _applicationContext;
    std::shared_ptr<engine::tasks::CancellationTokenSource> _cancellationTokenSource;
    engine::DisposableStack _disposables;
    std::shared_ptr<ComponentTracker> _componentTracker;
    std::shared_ptr<IAssetProvider> _assetProvider;
    std::shared_ptr<LoadingStateMachineHook> _loadingStateMachineHook;
    std::shared_ptr<RootStateMachine> _stateMachine;
    bool _isDisposed = false;
};

}  // namespace game
