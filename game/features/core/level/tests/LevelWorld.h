#pragma once
// A run's level without the rest of the run: the fixed-step loop with physics, in-memory stored
// preferences, the shipped GameSettings (with any members a test overrides) and equipment visuals,
// a hero service and a perks service over a configuration a test chooses (none by default, so no
// equipment has levels), a HUD root for the bonus freeze to hide, and the "CoreGameplayLevel"
// template instantiated and initialised with a context that holds only those.
#include <memory>
#include <nlohmann/json.hpp>

#include "config/ConfigService.h"
#include "core/context/CoreGameplayContext.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/LevelTemplate.h"
#include "core/services/hero/HeroService.h"
#include "core/services/perks/PerksService.h"
#include "core/ui/CoreGameplayUIContainer.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/testing/TestLoop.h"
#include "value_logger/api/Logger.h"

namespace leveltest {

struct LevelOptions {
    // GameSettings members that replace the shipped values.
    nlohmann::json settings = nlohmann::json::object();
    // The run's configuration (equipment rows, perks); null: none.
    std::shared_ptr<const game::config::ConfigData> configData;
    // The icon table; null: the shipped one.
    std::shared_ptr<const game::EquipmentVisualsSettings> equipmentVisuals;
    float step = 1.0f / 60.0f;
};

class LevelWorld {
  public:
    LevelWorld() : LevelWorld(LevelOptions{}) {}
    explicit LevelWorld(LevelOptions options) : loop(options.step) {
        engine::Time::SetTimeScale(1);
        engine::prefs::StoredPreferences::Install(prefs);
        auto& registry = engine::assets::SettingsRegistry::Instance();
        auto settings = std::make_shared<game::GameSettings>(
            *std::dynamic_pointer_cast<const game::GameSettings>(registry.Load("GameSettings")));
        if (!options.settings.empty()) settings->Deserialize(options.settings);
        auto editable = std::make_shared<game::GameplayConfigScriptable>();
        editable->SetGameSettings(settings);
        editable->SetEquipmentVisualsSettings(
            options.equipmentVisuals ? options.equipmentVisuals
                                     : std::dynamic_pointer_cast<const game::EquipmentVisualsSettings>(
                                           registry.Load("EquipmentVisualsSettings")));
        config = editable;
        if (options.configData)
            configService = std::make_shared<game::config::ConfigService>(options.configData);
        heroService = std::make_shared<game::HeroService>(
            configService, *config, nullptr,
            qmodules::value_logger::Logger::GetLogger<game::HeroService>(false));
        if (configService) {
            perksService = std::make_shared<game::PerksService>(
                configService, qmodules::value_logger::Logger::GetLogger<game::PerksService>(false));
        }
        // Only the interface's HUD root matters to the level (the bonus freeze hides it).
        auto interface = loop.GetScene().CreateObject("CoreGameplayUIContainer");
        hud = loop.GetScene().CreateObject("HudParentObject", interface.Get());
        ui = interface->AddComponent<game::CoreGameplayUIContainer>();
        ui->SetHudParentObject(hud);
    }
    ~LevelWorld() {
        loop.Loop().Shutdown();
        engine::prefs::StoredPreferences::Install(nullptr);
        engine::Time::SetTimeScale(1);
    }

    // The configuration the game ships (the variant this installation would draw).
    static std::shared_ptr<const game::config::ConfigData> ShippedConfigData() {
        return game::config::ConfigService::FromSettings()->ConfigData();
    }

    // Instantiates the level (its creation hooks run) without initialising it.
    game::CoreGameplayLevel& Instantiate() {
        auto root = loop.GetScene().Instantiate(game::BuildCoreGameplayLevel);
        level = root->GetComponent<game::CoreGameplayLevel>();
        context = std::make_unique<game::CoreGameplayContext>(
            engine::tasks::CancellationToken{}, nullptr, nullptr, config, level, ui, nullptr, configService,
            nullptr, nullptr, nullptr, perksService, nullptr, heroService, nullptr);
        return *level;
    }
    game::CoreGameplayLevel& Start() {
        Instantiate().Init(*context);
        return *level;
    }

    const game::GameSettings& Settings() const { return config->GameSettings(); }
    game::PachinkoBallSpawner& Spawner() { return *level->PachinkoBallSpawner(); }
    game::PachinkoBonusManager& Layout(int number) {
        const engine::Handle<game::PachinkoBonusManager>* managers[] = {&level->_pachinkoBonusManagerLevel1,
                                                                        &level->_pachinkoBonusManagerLevel2,
                                                                        &level->_pachinkoBonusManagerLevel3};
        return **managers[number - 1];
    }
    game::PachinkoEquipment& Bucket(game::config::EquipmentType type) {
        for (auto& bucket : level->_pachinkoEquipmentController->_equipments) {
            if (bucket->EquipmentType() == type) return *bucket;
        }
        throw std::out_of_range("no bucket of that kind");
    }

    // An extra ball at `at`, at rest (not in the spawner's random direction); null when refused.
    engine::Handle<game::PachinkoBall> DropBall(engine::Vec2 at) {
        engine::Handle<engine::physics::Collider> collider;
        if (!Spawner().TrySpawn(false, {at.x, at.y, 0}, collider)) return {};
        auto ball = collider->GetComponent<game::PachinkoBall>();
        ball->_rb->SetVelocity({0, 0});
        return ball;
    }

    std::shared_ptr<engine::prefs::StoredPreferences> prefs = engine::prefs::StoredPreferences::InMemory();
    engine::testkit::TestLoop loop;
    engine::physics::PhysicsWorld world{loop.Loop()};
    std::shared_ptr<const game::GameplayConfigScriptable> config;
    std::shared_ptr<game::config::ConfigService> configService;
    std::shared_ptr<game::HeroService> heroService;
    std::shared_ptr<game::PerksService> perksService;
    engine::Handle<game::CoreGameplayLevel> level;
    engine::Handle<game::CoreGameplayUIContainer> ui;
    engine::Handle<engine::SceneObject> hud;
    std::unique_ptr<game::CoreGameplayContext> context;
};

}  // namespace leveltest
