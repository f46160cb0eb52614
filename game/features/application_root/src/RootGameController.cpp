/*
 * Brings the game up in stages and then moves it between its root states. Init does the
 * synchronous part and starts a coroutine that loads the main scene, prepares the loading hook,
 * builds the state machine and starts it, each stage needing the one before. What is made on the
 * way goes onto one disposal stack, so the order of the pushes decides the order of the teardown.
 * One cancellation token runs through the loading and the state changes. The controller must be
 * owned by a shared_ptr, because the coroutine calls shared_from_this.
 */
#include "application_root/RootGameController.h"

#include <stdexcept>

#include "application_root_api/MainCanvas.h"
#include "bootstrap/BootstrapState.h"
#include "core/states/CoreGameState.h"
#include "core/ui/SettingsPopup.h"
#include "disposable/Disposable.h"
#include "disposable/DisposablesExtensions.h"
#include "disposable/SceneObjectDisposable.h"
#include "engine/assets/Asset.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/tasks/WhenAll.h"
#include "main_menu/MainMenuState.h"
#include "runtime_state_machine/api/BaseStateFactory.h"
#include "timer/TimerHandler.h"

namespace game {

using engine::tasks::CancellationToken;
using engine::tasks::Task;
using qmodules::runtime_state_machine::DelegateStateFactory;
using qmodules::runtime_state_machine::StateBase;

namespace {
// A cancellation source as a disposal-stack entry.
class CancellationSourceDisposable final : public engine::IDisposable {
  public:
    explicit CancellationSourceDisposable(std::shared_ptr<engine::tasks::CancellationTokenSource> source)
        : _source(std::move(source)) {}
    void Dispose() override { _source->Dispose(); }

  private:
    std::shared_ptr<engine::tasks::CancellationTokenSource> _source;
};
}  // namespace

// The parameter has been moved from by the time the tracker is looked up, so the lookup goes
// through the member. That works because _applicationContext is declared before _componentTracker;
// members are initialized in declaration order. The context must not be null.
RootGameController::RootGameController(
    std::shared_ptr<qmodules::service_locator::AbstractContext> applicationContext)
    : _applicationContext(std::move(applicationContext)),
      _cancellationTokenSource(std::make_shared<engine::tasks::CancellationTokenSource>()),
      _componentTracker(_applicationContext->Get<ComponentTracker>()) {}

void RootGameController::Init() {
    ENGINE_ASSERT_MAIN_THREAD();
    engine::Time::SetTargetFrameRate(60);
    // Sound switched off in an earlier launch stays off, as the settings popup will show it.
    SettingsPopup::ApplyStoredGameVolume();
    // Pushed first and so disposed last: everything made later is gone before the token source is.
    _disposables.Push(std::make_shared<CancellationSourceDisposable>(_cancellationTokenSource));
    // The timer handler is optional here, while a missing asset provider factory stops the start.
    // That error reaches Init's caller directly, unlike a failure inside the forgotten task below.
    if (auto timerHandler = _applicationContext->Get<TimerHandler>()) _disposables.Push(timerHandler);
    auto assetProviderFactory = _applicationContext->Get<AssetProviderFactory>();
    if (!assetProviderFactory) throw std::logic_error("AssetProviderFactory is not registered");
    _assetProvider = assetProviderFactory->Create();
    _disposables.Push(_assetProvider);
    engine::tasks::Forget(InternalInitialize(assetProviderFactory, _cancellationTokenSource->Token()));
}

Task<void> RootGameController::InternalInitialize(std::shared_ptr<AssetProviderFactory> assetProviderFactory,
                                                  CancellationToken cancellationToken) {
    // Keeps the controller alive while a step is pending, whatever its owner does meanwhile.
    auto self = shared_from_this();
    std::vector<Task<void>> group;
    group.push_back(PrepareMainScene(cancellationToken));
    // Everything in the group must finish before the next stage: PrepareMainScene tracks the
    // MainCanvas that is looked up below as the overlay's parent.
    co_await engine::tasks::WhenAll(std::move(group));

    _loadingStateMachineHook = std::make_shared<LoadingStateMachineHook>();
    _disposables.Push(_loadingStateMachineHook);
    auto canvas = _componentTracker->Get<MainCanvas>();
    co_await _loadingStateMachineHook->Initialize(canvas ? canvas->LoadingParent() : nullptr,
                                                  assetProviderFactory, cancellationToken);
    // The machine is built after the hook is ready, and being pushed later it is also disposed
    // before the hook.
    PrepareStateMachine();
    co_await _stateMachine->Start(cancellationToken);
}

Task<void> RootGameController::PrepareMainScene(CancellationToken cancellationToken) {
    // The local copy keeps the provider alive while the loads are pending.
    auto provider = _assetProvider;
    // Both loads are started before either is awaited, and the results come back in argument
    // order: canvas first, then event system.
    auto [canvasTemplate, eventSystemTemplate] = co_await engine::tasks::WhenAll(
        provider->LoadAsset<engine::assets::ObjectTemplate>(MainCanvasKey, cancellationToken),
        provider->LoadAsset<engine::assets::ObjectTemplate>(EventSystemKey, cancellationToken));
    // Both templates are checked before either is instantiated, so a missing one leaves no
    // half-built scene.
    if (!canvasTemplate || !eventSystemTemplate)
        throw std::runtime_error("the main scene templates are missing");
    auto eventSystem = eventSystemTemplate->Instantiate();
    // Each object is handed to the stack as soon as it exists, so if a later step throws, Dispose
    // can still clean it up.
    AddToDisposables(eventSystem, _disposables);
    auto canvas = canvasTemplate->Instantiate();
    AddToDisposables(canvas, _disposables);
    _componentTracker->Track(canvas->GetComponent<MainCanvas>());
}

void RootGameController::PrepareStateMachine() {
    _stateMachine = std::make_shared<RootStateMachine>();
    _disposables.Push(_stateMachine);
    auto context = _applicationContext;
    // The controller owns the machine and the machine owns the factories, so a strong pointer here
    // would form a cycle and the controller would never be freed.
    std::weak_ptr<RootGameController> weak = weak_from_this();
    // TState appears only in the body and cannot be deduced from arguments, hence the explicit
    // operator() calls below. Each call gives a factory that makes a new state when it is run.
    auto factory = [context, weak]<class TState>() {
        return std::make_shared<DelegateStateFactory>([context, weak]() -> std::shared_ptr<StateBase> {
            auto handler = weak.lock();
            if (!handler) throw std::logic_error("the root controller is gone");
            return std::make_shared<TState>(context, std::static_pointer_cast<IRootStateHandler>(handler));
        });
    };
    // Bootstrap leads only to the main menu, and nothing leads back to it. From the menu, Gameplay
    // enters CoreGameState, and MainMenu returns from there. A new root state needs both its own
    // configuration and a transition into it.
    _stateMachine->ConfigureInitialState<BootstrapState>(factory.template operator()<BootstrapState>())
        .AllowTransition<MainMenuState>(RootStateMachineTrigger::MainMenu);
    _stateMachine->CreateConfiguration<MainMenuState>(factory.template operator()<MainMenuState>())
        .AllowTransition<CoreGameState>(RootStateMachineTrigger::Gameplay);
    _stateMachine->CreateConfiguration<CoreGameState>(factory.template operator()<CoreGameState>())
        .AllowTransition<MainMenuState>(RootStateMachineTrigger::MainMenu);
}

void RootGameController::MoveToMainMenu() {
    ENGINE_ASSERT_MAIN_THREAD();
    // A state that finishes its work after shutdown (the bootstrap's device-data load completing
    // while the scheduler unwinds) has nowhere to go: the machine is disposed.
    if (_isDisposed) return;
    // No hook is added here, so the first move from bootstrap to the menu runs without the loading
    // overlay's hook.
    engine::tasks::Forget(
        _stateMachine->Fire(RootStateMachineTrigger::MainMenu, _cancellationTokenSource->Token()));
}

void RootGameController::MoveToCoreGameplay() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_isDisposed) return;
    // Removing before adding keeps the hook from being registered again on every round between
    // menu and gameplay. It is not taken off after the move, so it is still attached when the game
    // returns to the menu.
    _stateMachine->RemoveHook(_loadingStateMachineHook);
    _stateMachine->AddHook(_loadingStateMachineHook);
    engine::tasks::Forget(
        _stateMachine->Fire(RootStateMachineTrigger::Gameplay, _cancellationTokenSource->Token()));
}

void RootGameController::Dispose() {
    ENGINE_ASSERT_MAIN_THREAD();
    // The flag is set before Cancel because cancelling can resume waiting code that asks for a
    // move; that request then returns early.
    _isDisposed = true;
    // Cancelling comes before the teardown so that pending work is told to stop before the objects
    // it uses are disposed, the token source among them.
    _cancellationTokenSource->Cancel();
    _disposables.DisposeAll();
}

}  // namespace game
