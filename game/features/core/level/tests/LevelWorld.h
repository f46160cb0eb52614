#pragma once
// A run's level without the rest of the run: the fixed-step loop with physics, in-memory stored
// preferences, the shipped GameSettings, a hero service, and the "CoreGameplayLevel" template
// instantiated and initialised with a context that holds only those.
#include <memory>

#include "core/context/CoreGameplayContext.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/LevelTemplate.h"
#include "core/services/hero/HeroService.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/testing/TestLoop.h"
#include "value_logger/api/Logger.h"

namespace leveltest {

class LevelWorld {
  public:
    explicit LevelWorld(float step = 1.0f / 60.0f) : loop(step) {
        engine::Time::SetTimeScale(1);
        engine::prefs::StoredPreferences::Install(prefs);
        auto settings = std::dynamic_pointer_cast<const game::GameSettings>(
            engine::assets::SettingsRegistry::Instance().Load("GameSettings"));
        auto editable = std::make_shared<game::GameplayConfigScriptable>();
        editable->SetGameSettings(settings);
        config = editable;
        heroService = std::make_shared<game::HeroService>(
            nullptr, *config, nullptr, qmodules::value_logger::Logger::GetLogger<game::HeroService>(false));
    }
    ~LevelWorld() {
        loop.Loop().Shutdown();
        engine::prefs::StoredPreferences::Install(nullptr);
        engine::Time::SetTimeScale(1);
    }

    // Instantiates the level (its creation hooks run) without initialising it.
    game::CoreGameplayLevel& Instantiate() {
        auto root = loop.GetScene().Instantiate(game::BuildCoreGameplayLevel);
        level = root->GetComponent<game::CoreGameplayLevel>();
        context = std::make_unique<game::CoreGameplayContext>(
            engine::tasks::CancellationToken{}, nullptr, nullptr, config, level, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, heroService, nullptr);
        return *level;
    }
    game::CoreGameplayLevel& Start() {
        Instantiate().Init(*context);
        return *level;
    }

    const game::GameSettings& Settings() const { return config->GameSettings(); }
    game::PachinkoBallSpawner& Spawner() { return *level->PachinkoBallSpawner(); }

    std::shared_ptr<engine::prefs::StoredPreferences> prefs = engine::prefs::StoredPreferences::InMemory();
    engine::testkit::TestLoop loop;
    engine::physics::PhysicsWorld world{loop.Loop()};
    std::shared_ptr<const game::GameplayConfigScriptable> config;
    std::shared_ptr<game::HeroService> heroService;
    engine::Handle<game::CoreGameplayLevel> level;
    std::unique_ptr<game::CoreGameplayContext> context;
};

}  // namespace leveltest
