#pragma once
// MainMenuState: the root state between runs. It shows the "MainMenu" screen under the main
// canvas's main parent, with the stored high score when it is above 0, and asks for gameplay once
// when Play is pressed.
#include <memory>

#include "application_root_api/IRootStateHandler.h"
#include "asset_provider/AssetProviderFactory.h"
#include "asset_provider/IAssetProvider.h"
#include "component_tracker/ComponentTracker.h"
#include "device/DeviceDataProvider.h"
#include "engine/events/Event.h"
#include "main_menu/MainMenuScreen.h"
#include "runtime_state_machine/api/StateBase.h"
#include "service_locator/api/AbstractContext.h"

namespace game {

class MainMenuState final : public qmodules::runtime_state_machine::StateBase {
  public:
    static constexpr const char* MainMenuScreenKey = "MainMenu";

    MainMenuState(std::shared_ptr<qmodules::service_locator::AbstractContext> abstractContext,
                  std::shared_ptr<IRootStateHandler> stateHandler);

    engine::tasks::Task<void> OnEnter(engine::tasks::CancellationToken cancellationToken) override;
    void Run() override {}
    engine::tasks::Task<void> OnExit(engine::tasks::CancellationToken cancellationToken) override;

    MainMenuScreen* Screen() const { return _mainMenuScreen.Get(); }

  private:
    void OnPlayButtonClicked();

    std::shared_ptr<AssetProviderFactory> _assetProviderFactory;
    std::shared_ptr<DeviceDataProvider> _deviceDataProvider;
    std::shared_ptr<ComponentTracker> _componentTracker;
    std::shared_ptr<IRootStateHandler> _stateHandler;
    std::shared_ptr<IAssetProvider> _assetProvider;
    engine::Handle<MainMenuScreen> _mainMenuScreen;
    engine::events::Subscription _playSubscription;
};

}  // namespace game
