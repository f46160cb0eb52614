/*
 * Builds a run in one coroutine that suspends at a single point, the load of the setup asset; the
 * rest then goes through without giving control back to the loop. The loaded setup supplies the
 * template keys and the configuration, the three scene objects are made from them, and the
 * services are then wired by constructor arguments, each after the ones it uses. Services reach
 * popups, coins and experience through callbacks rather than through the context, which exists
 * only after them. What needs undoing is pushed on _disposables along the way, and Dispose unwinds
 * that stack.
 */
#include "core/states/CoreGameplayController.h"

#include <stdexcept>
#include <string>

#include "application_root_api/MainCanvas.h"
#include "asset_provider/AssetProviderFactory.h"
#include "component_tracker/ComponentTracker.h"
#include "config/ConfigService.h"
#include "core/audio/AudioManager.h"
#include "core/camera/CoreGameplayCamera.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/popups/PopupManager.h"
#include "core/services/currency/CurrencyService.h"
#include "core/services/enemies/EnemiesService.h"
#include "core/services/experience/ExperienceService.h"
#include "core/services/game_actions/GameActionsService.h"
#include "core/services/hero/HeroService.h"
#include "core/services/perks/PerksService.h"
#include "core/services/waves/WavesService.h"
#include "core/ui/CoreGameplayUIContainer.h"
#include "disposable/DisposablesExtensions.h"
#include "engine/assets/AssetSystem.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "value_logger/api/Logger.h"

namespace game {

namespace {

// Never returns null, so callers chain Instantiate straight onto it. An empty or unregistered key
// and an asset of another type give different messages, both naming the key.
std::shared_ptr<engine::assets::ObjectTemplate> RequireTemplate(const std::string& key) {
    auto& assets = engine::assets::AssetSystem::Instance();
    if (key.empty() || !assets.HasKey(key))
        throw std::runtime_error("The object template '" + key + "' is missing");
    auto objectTemplate = std::dynamic_pointer_cast<engine::assets::ObjectTemplate>(assets.LoadNow(key));
    if (!objectTemplate) throw std::runtime_error("'" + key + "' is not an object template");
    return objectTemplate;
}

// An empty instance and an instance without the component end in the same error. The caller has
// already put the instance on the disposable stack, so throwing here leaves nothing behind to
// clean up.
template <class T>
engine::Handle<T> RequireRoot(const engine::Handle<engine::SceneObject>& instance, const std::string& key) {
    auto component = instance ? instance->GetComponent<T>() : engine::Handle<T>();
    if (!component)
        throw std::runtime_error("The template '" + key + "' has no " + engine::ShortTypeName<T>() +
                                 " at its root");
    return component;
}

// The process's audio manager is made once and outlives every run, so it is not the run's to undo.
void EnsureAudioManager() {
    if (AudioManager::Instance()) return;
    auto& assets = engine::assets::AssetSystem::Instance();
    // A missing template is not an error here, unlike in RequireTemplate: the run then goes on
    // without an audio manager.
    if (!assets.HasKey(AudioManager::TemplateKey)) return;
    if (auto managerTemplate = std::dynamic_pointer_cast<engine::assets::ObjectTemplate>(
            assets.LoadNow(AudioManager::TemplateKey)))
        managerTemplate->Instantiate();
}

}  // namespace

// Only stores its two dependencies. Nothing is acquired before Initialize, so disposing a
// controller that was never initialised has an empty stack to unwind.
CoreGameplayController::CoreGameplayController(
    std::shared_ptr<qmodules::service_locator::AbstractContext> abstractContext,
    std::shared_ptr<DeviceDataProvider> deviceDataProvider)
    : _abstractContext(std::move(abstractContext)), _deviceDataProvider(std::move(deviceDataProvider)) {}

engine::tasks::Task<void> CoreGameplayController::Initialize(
    engine::tasks::CancellationToken cancellationToken) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto self = shared_from_this();  // keeps the controller alive across the load

    auto factory = _abstractContext->Get<AssetProviderFactory>();
    if (!factory) throw std::runtime_error("No AssetProviderFactory in the context");
    // First on the stack and so disposed last, after the scene objects of the run.
    _assetProvider = AddToDisposables(factory->Create(), _disposables);

    auto provider = _assetProvider;
    auto setup = co_await provider->LoadAsset<GameplaySetupScriptable>(CoreGameplaySetupScriptableKey,
                                                                       cancellationToken);
    // The token may be cancelled while the load is finishing. Stopping here keeps a run that is
    // shutting down from creating scene objects; no later step checks the token again.
    cancellationToken.ThrowIfCancellationRequested();
    if (!setup)
        throw std::runtime_error(std::string("\"") + CoreGameplaySetupScriptableKey +
                                 "\" could not be loaded");
    // Both are references; setup is a local of the coroutine and keeps what they refer to alive
    // until Initialize ends.
    const GameplayTemplates& templates = setup->Templates();
    const std::shared_ptr<const GameplayConfigScriptable>& config = setup->Config();

    // Registered before RequireRoot looks at it, so an object without the right component is still
    // removed by Dispose. The level and the interface follow the same order.
    auto cameraObject =
        AddToDisposables(RequireTemplate(templates.GameplayCamera)->Instantiate(), _disposables);
    auto camera = RequireRoot<CoreGameplayCamera>(cameraObject, templates.GameplayCamera);

    EnsureAudioManager();
    auto levelObject =
        AddToDisposables(RequireTemplate(templates.CoreGameplayLevel)->Instantiate(), _disposables);
    auto level = RequireRoot<CoreGameplayLevel>(levelObject, templates.CoreGameplayLevel);

    // A missing tracker or canvas does not fail the run: the interface is then instantiated with a
    // null parent.
    auto tracker = _abstractContext->Get<ComponentTracker>();
    auto canvas = tracker ? tracker->Get<MainCanvas>() : engine::Handle<MainCanvas>();
    auto uiObject = AddToDisposables(
        RequireTemplate(templates.UIContainer)->Instantiate(canvas ? canvas->MainParent() : nullptr),
        _disposables);
    auto ui = RequireRoot<CoreGameplayUIContainer>(uiObject, templates.UIContainer);

    auto logger = qmodules::value_logger::Logger::GetLogger<CoreGameplayController>(true);
    auto configService = std::make_shared<config::ConfigService>(config->OfflineConfigDataLoader());

    auto gameActionsService =
        std::make_shared<GameActionsService>(configService, _deviceDataProvider, logger);
    auto currencyService = std::make_shared<CurrencyService>(*config, _deviceDataProvider, logger);
    // The interface exists already, so the services' popup requests reach its manager from the start.
    auto popups = ui->PopupManager();
    // Turns a popup type into a callback: request(PopupType::Win) is what WavesService calls after
    // the last wave. The manager is looked up through its handle at each call, so a request made
    // after the interface is destroyed does nothing.
    auto request = [popups](PopupType type) {
        return [popups, type] {
            if (auto* manager = popups.Get()) manager->SetPopupRequest(PopupRequest(type, true));
        };
    };
    auto experienceService =
        std::make_shared<ExperienceService>(configService, request(PopupType::Perks), logger);
    auto perksService = std::make_shared<PerksService>(configService, logger);
    auto wavesService = std::make_shared<WavesService>(
        configService, _deviceDataProvider, request(PopupType::Win), level->BossIntroBanner(), logger);
    auto heroService = std::make_shared<HeroService>(configService, *config, _deviceDataProvider, logger);
    // The level's spawner: the first wave is ordered now and spawns once the level is initialised.
    auto enemiesService = AddToDisposables(
        std::make_shared<EnemiesService>(
            wavesService, heroService, std::weak_ptr<IEnemySpawner>(level->EnemySpawner().Weak()),
            [currencyService](std::int64_t coins) {
                // Both callbacks hold their service by a captured shared_ptr, so it lives as long
                // as the callback does. The spawner is passed as a weak_ptr instead, so this
                // service does not keep it alive.
                currencyService->ChangeCurrencyAmount(Currency::Coins, coins);
            },
            [experienceService](int experience) { experienceService->ExperienceEarned(experience); }, logger),
        _disposables);

    // Assigned once every part exists; a throw in any step above leaves it null.
    _coreGameplayContext = std::make_shared<game::CoreGameplayContext>(
        cancellationToken, _assetProvider, _deviceDataProvider, config, level, ui, camera, configService,
        gameActionsService, currencyService, experienceService, perksService, wavesService, heroService,
        enemiesService);

    // All three get the same finished context, so the camera's Init can already reach the
    // interface and all the services.
    camera->Init(*_coreGameplayContext);
    level->Init(*_coreGameplayContext);
    ui->Init(*_coreGameplayContext);
}

// Leaves _coreGameplayContext set: a holder of the context can still read it, but its handles to
// the run's scene objects become empty once those are destroyed.
void CoreGameplayController::Dispose() {
    ENGINE_ASSERT_MAIN_THREAD();
    // First, so that it holds even when an entry below throws.
    engine::Time::SetTimeScale(1);
    // After a complete build the order is enemies service, interface, level, camera, asset
    // provider. After a failure at the level template it is just camera, then provider.
    _disposables.DisposeAll();
}

}  // namespace game
