/*
 * Loads the menu template on entry, instantiates it and routes its Play event to the root state
 * handler. Screen() has nothing to return until OnEnter has got past the load. The provider and
 * the instance are handed to Disposables, so their lifetime follows that collection and not
 * OnExit.
 */
#include "main_menu/MainMenuState.h"

#include <stdexcept>

#include "application_root_api/MainCanvas.h"
#include "disposable/DisposablesExtensions.h"
#include "engine/assets/Asset.h"

namespace game {

MainMenuState::MainMenuState(std::shared_ptr<qmodules::service_locator::AbstractContext> abstractContext,
                             std::shared_ptr<IRootStateHandler> stateHandler)
    : _stateHandler(std::move(stateHandler)) {
    _assetProviderFactory = abstractContext->Get<AssetProviderFactory>();
    _deviceDataProvider = abstractContext->Get<DeviceDataProvider>();
    _componentTracker = abstractContext->Get<ComponentTracker>();
}

engine::tasks::Task<void> MainMenuState::OnEnter(engine::tasks::CancellationToken cancellationToken) {
    _assetProvider = AddToDisposables(_assetProviderFactory->Create(), Disposables);
    // The coroutine's own reference keeps the provider alive while the load is suspended, whatever
    // happens to the member.
    auto provider = _assetProvider;
    auto screenTemplate =
        co_await provider->LoadAsset<engine::assets::ObjectTemplate>(MainMenuScreenKey, cancellationToken);
    if (!screenTemplate) throw std::runtime_error("\"MainMenu\" could not be loaded");
    // Without a canvas the instance is created with a null parent.
    auto canvas = _componentTracker->Get<MainCanvas>();
    auto instance =
        AddToDisposables(screenTemplate->Instantiate(canvas ? canvas->MainParent() : nullptr), Disposables);
    _mainMenuScreen = instance->GetComponent<MainMenuScreen>();

    _playSubscription = _mainMenuScreen->PlayButtonClicked.Add([this] { OnPlayButtonClicked(); });
    // A missing device data provider counts as score 0, which leaves the text hidden; a score of
    // 120 is set, then shown.
    const int highScore = _deviceDataProvider ? _deviceDataProvider->GetHighScore() : 0;
    if (highScore > 0) {
        _mainMenuScreen->SetHighScore(highScore);
        _mainMenuScreen->ShowHighScore();
    }
}

void MainMenuState::OnPlayButtonClicked() {
    // Detaching before the request keeps a second press from asking for gameplay again.
    _playSubscription.Dispose();
    _stateHandler->MoveToCoreGameplay();
}

engine::tasks::Task<void> MainMenuState::OnExit(engine::tasks::CancellationToken) {
    return engine::tasks::CompletedTask();
}

}  // namespace game
