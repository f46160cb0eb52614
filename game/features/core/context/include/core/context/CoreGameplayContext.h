#pragma once
// CoreGameplayContext: everything one run shares, bundled once by the gameplay controller after its
// services exist and handed to the camera, the level and the interface, whose Init(context) passes it
// on to the components below them. Immutable after construction; main thread only.
//
// Ownership: the context shares the run's services, its configuration and its asset provider; the
// three scene parts, the popup manager and the HUD root are held by Handle (they read as null once
// destroyed with the run). The gameplay types are declared here only, each in namespace game, so any
// component can hold a context without pulling in the whole run. Services that a build does not have yet are
// null.
#include <memory>

#include "engine/core/Handle.h"
#include "engine/tasks/CancellationToken.h"

namespace engine {
class SceneObject;
}

namespace game {

class IAssetProvider;
class DeviceDataProvider;
class GameplayConfigScriptable;
class CoreGameplayLevel;
class CoreGameplayUIContainer;
class CoreGameplayCamera;
class PopupManager;
class GameActionsService;
class CurrencyService;
class ExperienceService;
class PerksService;
class WavesService;
class HeroService;
class EnemiesService;

namespace config {
class IConfigService;
}

class CoreGameplayContext final {
  public:
    // Stores each argument as given. PopupManager and HudParentObject are taken from the interface
    // (null when the interface is null or has none).
    CoreGameplayContext(engine::tasks::CancellationToken cancellationToken,
                        std::shared_ptr<game::IAssetProvider> assetProvider,
                        std::shared_ptr<game::DeviceDataProvider> deviceDataProvider,
                        std::shared_ptr<const game::GameplayConfigScriptable> scriptableConfig,
                        engine::Handle<game::CoreGameplayLevel> coreGameplayLevel,
                        engine::Handle<game::CoreGameplayUIContainer> coreGameplayUIContainer,
                        engine::Handle<game::CoreGameplayCamera> coreGameplayCamera,
                        std::shared_ptr<game::config::IConfigService> configService,
                        std::shared_ptr<game::GameActionsService> gameActionsService,
                        std::shared_ptr<game::CurrencyService> currencyService,
                        std::shared_ptr<game::ExperienceService> experienceService,
                        std::shared_ptr<game::PerksService> perksService,
                        std::shared_ptr<game::WavesService> wavesService,
                        std::shared_ptr<game::HeroService> heroService,
                        std::shared_ptr<game::EnemiesService> enemiesService);

    const engine::tasks::CancellationToken& CancellationToken() const { return _cancellationToken; }
    const std::shared_ptr<game::IAssetProvider>& AssetProvider() const { return _assetProvider; }
    const std::shared_ptr<game::DeviceDataProvider>& DeviceDataProvider() const {
        return _deviceDataProvider;
    }
    // The setup asset's Config: GameSettings and the visuals settings.
    const std::shared_ptr<const game::GameplayConfigScriptable>& ScriptableConfig() const {
        return _scriptableConfig;
    }
    const engine::Handle<game::CoreGameplayLevel>& CoreGameplayLevel() const { return _coreGameplayLevel; }
    const engine::Handle<game::CoreGameplayUIContainer>& CoreGameplayUIContainer() const {
        return _coreGameplayUIContainer;
    }
    const engine::Handle<game::CoreGameplayCamera>& CoreGameplayCamera() const { return _coreGameplayCamera; }
    const engine::Handle<game::PopupManager>& PopupManager() const { return _popupManager; }
    // The interface's HUD root, which the bonus freeze hides; so the level needs no interface type.
    const engine::Handle<engine::SceneObject>& HudParentObject() const { return _hudParentObject; }
    const std::shared_ptr<game::config::IConfigService>& ConfigService() const { return _configService; }
    const std::shared_ptr<game::GameActionsService>& GameActionsService() const {
        return _gameActionsService;
    }
    const std::shared_ptr<game::CurrencyService>& CurrencyService() const { return _currencyService; }
    const std::shared_ptr<game::ExperienceService>& ExperienceService() const { return _experienceService; }
    const std::shared_ptr<game::PerksService>& PerksService() const { return _perksService; }
    const std::shared_ptr<game::WavesService>& WavesService() const { return _wavesService; }
    const std::shared_ptr<game::HeroService>& HeroService() const { return _heroService; }
    const std::shared_ptr<game::EnemiesService>& EnemiesService() const { return _enemiesService; }

  private:
    engine::tasks::CancellationToken _cancellationToken;
    std::shared_ptr<game::IAssetProvider> _assetProvider;
    std::shared_ptr<game::DeviceDataProvider> _deviceDataProvider;
    std::shared_ptr<const game::GameplayConfigScriptable> _scriptableConfig;
    engine::Handle<game::CoreGameplayLevel> _coreGameplayLevel;
    engine::Handle<game::CoreGameplayUIContainer> _coreGameplayUIContainer;
    engine::Handle<game::CoreGameplayCamera> _coreGameplayCamera;
    engine::Handle<game::PopupManager> _popupManager;
    engine::Handle<engine::SceneObject> _hudParentObject;
    std::shared_ptr<game::config::IConfigService> _configService;
    std::shared_ptr<game::GameActionsService> _gameActionsService;
    std::shared_ptr<game::CurrencyService> _currencyService;
    std::shared_ptr<game::ExperienceService> _experienceService;
    std::shared_ptr<game::PerksService> _perksService;
    std::shared_ptr<game::WavesService> _wavesService;
    std::shared_ptr<game::HeroService> _heroService;
    std::shared_ptr<game::EnemiesService> _enemiesService;
};

}  // namespace game
