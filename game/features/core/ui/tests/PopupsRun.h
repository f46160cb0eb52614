/*
 * Assembles a playable interface in one object and lets a test steer it frame by frame. The
 * constructor works in order of dependency: scene objects and audio, the level, the interface, the
 * services whose callbacks reach the popup manager, the context over all of them, and finally Init
 * on the level and the interface. From then on a test acts through Show, Press and RunFrames and
 * reads the results from the accessors and public members. The destructor empties the scene first,
 * so scene objects are gone before the services they were given.
 */
#pragma once
// A run's interface as the game builds it, without the rest of the run: the shipped level and
// "CoreGameplayUIContainer" template (under a root canvas, with an event system routing presses),
// the shipped configuration, real services whose popup requests go to the interface's popup
// manager, silent audio with the shipped audio manager, and a context holding all of it. The asset
// provider is the game's own unless a test hands in one it drives itself.
#include <memory>
#include <string>

#include "LevelWorld.h"
#include "asset_provider/AssetProviderFactory.h"
#include "config/ConfigService.h"
#include "core/audio/AudioManager.h"
#include "core/popups/PopupManager.h"
#include "core/services/currency/CurrencyService.h"
#include "core/services/experience/ExperienceService.h"
#include "core/services/perks/PerksService.h"
#include "core/services/waves/WavesService.h"
#include "core/ui/CoreGameplayUIContainer.h"
#include "core/ui/PerkPopup.h"
#include "core/ui/SettingsPopup.h"
#include "core/ui/UIContainerTemplate.h"
#include "engine/assets/AssetSystem.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace popupstest {

// The configuration the game ships (the variant this installation would draw).
inline std::shared_ptr<game::config::ConfigService> ShippedConfig() {
    return std::make_shared<game::config::ConfigService>(leveltest::LevelWorld::ShippedConfigData());
}

class PopupsRun {
  public:
    explicit PopupsRun(std::shared_ptr<game::IAssetProvider> provider = nullptr,
                       std::shared_ptr<game::config::ConfigService> config = ShippedConfig())
        : configService(std::move(config)) {
        // A fixed seed makes draws from the engine's generator repeat from run to run.
        engine::Random::Seed(4242);
        // The listener's volume is static and outlives the fixture, so it is set here and again in
        // the destructor; otherwise a test that mutes the game would silence the next one.
        engine::audio::AudioListener::SetVolume(1);
        auto& scene = world.loop.GetScene();
        scene.CreateObject("EventSystem")->AddComponent<engine::ui::EventSystem>();
        auto& assets = engine::assets::AssetSystem::Instance();
        auto audioTemplate = std::dynamic_pointer_cast<engine::assets::ObjectTemplate>(
            assets.LoadNow(game::AudioManager::TemplateKey));
        audioTemplate->Instantiate(scene);
        assetProvider = provider ? std::move(provider) : game::AssetProviderFactory().Create();

        auto logger = qmodules::value_logger::Logger("CoreGameplayController", false);
        canvas = engine::ui::CreateCanvas(scene, "MainCanvas");
        world.Instantiate();
        auto root = scene.Instantiate(game::BuildCoreGameplayUIContainer, &canvas->Owner());
        ui = root->GetComponent<game::CoreGameplayUIContainer>();
        popups = ui->PopupManager();
        // Makes the callback a service is given for one popup type. The manager is held by handle
        // and looked up at the time of the call, so a service that calls back after the interface
        // is destroyed does nothing.
        auto request = [manager = popups](game::PopupType type) {
            return [manager, type] {
                if (auto* m = manager.Get()) m->SetPopupRequest(game::PopupRequest(type, true));
            };
        };
        currency = std::make_shared<game::CurrencyService>(*world.config, nullptr, logger);
        experience =
            std::make_shared<game::ExperienceService>(configService, request(game::PopupType::Perks), logger);
        perks = std::make_shared<game::PerksService>(configService, logger);
        waves = std::make_shared<game::WavesService>(configService, nullptr, request(game::PopupType::Win),
                                                     world.level->BossIntroBanner(), logger);
        // Comes after the services because it takes the finished objects, and before both Init
        // calls because they need it.
        context = std::make_unique<game::CoreGameplayContext>(
            engine::tasks::CancellationToken{}, assetProvider, nullptr, world.config, world.level, ui,
            nullptr, configService, nullptr, currency, experience, perks, waves, world.heroService, nullptr);
        world.level->Init(*context);
        ui->Init(*context);
    }

    ~PopupsRun() {
        // Scene objects must go while the services, the audio and the tweens they use still exist.
        // Left to the members, they would stay until `world` goes, which is declared first and so
        // destroyed last.
        world.loop.GetScene().Clear();
        assetProvider->Dispose();
        engine::audio::AudioListener::SetVolume(1);
    }

    // Takes the same path as the services' own requests; with `show` false it asks for the popup
    // to be hidden.
    void Show(game::PopupType type, bool show = true) {
        popups->SetPopupRequest(game::PopupRequest(type, show));
    }
    bool Shown(game::PopupType type) { return popups->IsShown(type); }
    // T has to be the class behind `type`, as the result of the cast is dereferenced at once.
    template <class T>
    T& Popup(game::PopupType type) {
        return *popups->GetPopup(type).template As<T>();
    }
    game::PerkPopup& Perks() { return Popup<game::PerkPopup>(game::PopupType::Perks); }
    game::SettingsPopup& Settings() { return Popup<game::SettingsPopup>(game::PopupType::Settings); }

    // Presses the centre of the active object `name` through the event system, as a player would.
    engine::ui::PressResult Press(const std::string& name) {
        auto object = world.loop.GetScene().Find(name);
        // An object that is not found, or has no rectangle, yields a default result and no press.
        if (!object) return {};
        auto* rect = object->GetComponentPtr<engine::ui::RectTransform>();
        if (!rect) return {};
        // A popup shown in this very frame may not have been laid out yet, and the press is aimed
        // at a screen position. Whatever lies on top at that point receives it, so a covered
        // button is not clicked.
        engine::ui::Canvas::LayoutAll(world.loop.GetScene());
        return engine::ui::EventSystem::Current()->Press(rect->GetScreenCenter());
    }

    void RunFrames(int n) { world.loop.RunFrames(n); }

    // Stays first: the tween manager and the audio system below take its loop when they are built,
    // and are destroyed before it.
    leveltest::LevelWorld world;
    engine::tween::TweenManager tweens{world.loop.Loop()};
    engine::audio::AudioSystem audio{world.loop.Loop(), engine::audio::CreateSilentBackend()};
    std::shared_ptr<game::config::ConfigService> configService;
    std::shared_ptr<game::IAssetProvider> assetProvider;
    engine::Handle<engine::ui::Canvas> canvas;
    engine::Handle<game::CoreGameplayUIContainer> ui;
    engine::Handle<game::PopupManager> popups;
    std::shared_ptr<game::CurrencyService> currency;
    std::shared_ptr<game::ExperienceService> experience;
    std::shared_ptr<game::PerksService> perks;
    std::shared_ptr<game::WavesService> waves;
    std::unique_ptr<game::CoreGameplayContext> context;
};

}  // namespace popupstest
