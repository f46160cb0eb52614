/*
 * Gathers what a core gameplay session works with, from its cancellation token and configuration
 * to its scene handles and services, in one object. The constructor moves each argument into a
 * member, so the context shares ownership of the services with their other holders. The popup
 * manager and the HUD parent are not passed in: they are read once from the UI container.
 */
#include "core/context/CoreGameplayContext.h"

#include "core/ui/CoreGameplayUIContainer.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"

namespace game {

// Both derived handles are read through the member _coreGameplayUIContainer, because the parameter
// has been moved from by then. Members are initialised in the order the class declares them, so
// the container must stay declared before these two. An empty container handle is accepted and
// leaves both of them empty.
CoreGameplayContext::CoreGameplayContext(
    engine::tasks::CancellationToken cancellationToken, std::shared_ptr<game::IAssetProvider> assetProvider,
    std::shared_ptr<game::DeviceDataProvider> deviceDataProvider,
    std::shared_ptr<const game::GameplayConfigScriptable> scriptableConfig,
    engine::Handle<game::CoreGameplayLevel> coreGameplayLevel,
    engine::Handle<game::CoreGameplayUIContainer> coreGameplayUIContainer,
    engine::Handle<game::CoreGameplayCamera> coreGameplayCamera,
    std::shared_ptr<game::config::IConfigService> configService,
    std::shared_ptr<game::GameActionsService> gameActionsService,
    std::shared_ptr<game::CurrencyService> currencyService,
    std::shared_ptr<game::ExperienceService> experienceService,
    std::shared_ptr<game::PerksService> perksService, std::shared_ptr<game::WavesService> wavesService,
    std::shared_ptr<game::HeroService> heroService, std::shared_ptr<game::EnemiesService> enemiesService)
    : _cancellationToken(std::move(cancellationToken)),
      _assetProvider(std::move(assetProvider)),
      _deviceDataProvider(std::move(deviceDataProvider)),
      _scriptableConfig(std::move(scriptableConfig)),
      _coreGameplayLevel(std::move(coreGameplayLevel)),
      _coreGameplayUIContainer(std::move(coreGameplayUIContainer)),
      _coreGameplayCamera(std::move(coreGameplayCamera)),
      _popupManager(_coreGameplayUIContainer ? _coreGameplayUIContainer->PopupManager()
                                             : engine::Handle<game::PopupManager>()),
      _hudParentObject(_coreGameplayUIContainer ? _coreGameplayUIContainer->HudParentObject()
                                                : engine::Handle<engine::SceneObject>()),
      _configService(std::move(configService)),
      _gameActionsService(std::move(gameActionsService)),
      _currencyService(std::move(currencyService)),
      _experienceService(std::move(experienceService)),
      _perksService(std::move(perksService)),
      _wavesService(std::move(wavesService)),
      _heroService(std::move(heroService)),
      _enemiesService(std::move(enemiesService)) {
    ENGINE_ASSERT_MAIN_THREAD();
}

}  // namespace game
