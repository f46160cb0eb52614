#pragma once
// A run's combat without the rest of the run: the fixed-step loop with physics, in-memory stored
// preferences, the shipped GameSettings (with a chosen hero speed), a configuration built by the
// test, the perks, waves, hero and enemies services made as the gameplay controller makes them,
// and the shipped "CoreGameplayLevel" template initialised with a context holding those. Kill
// rewards and the win request are counted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigService.h"
#include "config/generated/ConfigData.h"
#include "core/audio/AudioManager.h"
#include "core/context/CoreGameplayContext.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/LevelTemplate.h"
#include "core/level/characters/CharacterHealthDisplay.h"
#include "core/level/characters/Enemy.h"
#include "core/level/characters/EnemySpawner.h"
#include "core/level/characters/Hero.h"
#include "core/level/characters/HeroEquipment.h"
#include "core/services/enemies/EnemiesService.h"
#include "core/services/hero/HeroService.h"
#include "core/services/perks/PerksService.h"
#include "core/services/waves/WavesService.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/testing/TestLoop.h"
#include "engine/tween/TweenManager.h"
#include "value_logger/api/Logger.h"

namespace combattest {

using game::config::EnemyType;
using game::config::EquipmentType;

struct EnemyRow {
    std::string id;
    EnemyType type = EnemyType::Goblin;
    float movementSpeed = 1;
    int health = 10;
    int damage = 1;
    float attackCooldown = 1;
    float range = 1;
    int coins = 0;
    int xp = 0;
};

struct WaveRow {
    int wave = 0;
    std::string enemyId;
    float cooldown = 0;
    int position = 0;
};

struct WeaponRow {
    EquipmentType type = EquipmentType::MagicWand;
    int level = 1;
    int damage = 1;
    float attackCooldown = 1;
    float range = 10;
    float bulletSpeed = 2;
    int burst = 1;
    float burstCooldown = 0.1f;
    float size = 1;
    float area = 1;
    std::vector<int> lanes{0, 1, 2};
};

// The configuration of a test: the hero's health, enemy rows, the waves of level 0, weapon rows and
// perk rows. A weapon without rows stays locked.
struct Roster {
    int heroHealth = 100;
    std::vector<EnemyRow> enemies;
    std::vector<WaveRow> waves;
    std::vector<WeaponRow> weapons;
    std::vector<std::pair<std::string, game::config::PerkType>> perks;  // (id, type), value 1

    std::shared_ptr<game::config::ConfigData> Build() const {
        auto data = std::make_shared<game::config::ConfigData>();
        auto settings = std::make_shared<game::config::Settings>();
        settings->id = "main";
        settings->heroHealth = heroHealth;
        data->settings.push_back(settings);
        for (const auto& e : enemies) {
            auto row = std::make_shared<game::config::EnemySettings>();
            row->id = e.id;
            row->type = e.type;
            row->movementSpeed = e.movementSpeed;
            row->heatlh = e.health;
            row->damage = e.damage;
            row->attackCooldown = e.attackCooldown;
            row->range = e.range;
            row->coinsReward = e.coins;
            row->xpReward = e.xp;
            data->enemySettings.push_back(row);
        }
        int n = 0;
        for (const auto& w : waves) {
            auto row = std::make_shared<game::config::EnemyWavesSettings>();
            row->id = "wave_" + std::to_string(n++);
            row->level = 0;
            row->wave = w.wave;
            row->enemyId = w.enemyId;
            row->cooldownFromWaveStart = w.cooldown;
            row->position = w.position;
            data->enemyWavesSettings.push_back(row);
        }
        for (const auto& w : weapons) {
            auto row = std::make_shared<game::config::CharacterEquipmentSettings>();
            row->id = std::string(game::config::EnumName(w.type)) + "_" + std::to_string(w.level);
            row->type = w.type;
            row->level = w.level;
            row->damage = w.damage;
            row->attackCooldown = w.attackCooldown;
            row->range = w.range;
            row->bulletSpeed = w.bulletSpeed;
            row->bulletAmountInOneAttack = w.burst;
            row->cooldownInBulletsOfSameAttack = w.burstCooldown;
            row->visualSizeChange = w.size;
            row->areaDamageRange = w.area;
            row->damageEnemySpawnedInPos = w.lanes;
            data->characterEquipmentSettings.push_back(row);
        }
        for (const auto& [id, type] : perks) {
            auto row = std::make_shared<game::config::PerkSettings>();
            row->id = id;
            row->perkType = type;
            row->value = 1;
            row->weight = 1;
            data->perkSettings.push_back(row);
        }
        return data;
    }
};

class CombatWorld {
  public:
    // The hero's x in the shipped level, and the x of its spawn lanes.
    static constexpr float kHeroX = -2.05f;
    static constexpr float kLaneX = 3.45f;

    explicit CombatWorld(const Roster& roster, float heroSpeed = 0, float step = 1.0f / 60.0f)
        : loop(step), _step(step) {
        engine::Time::SetTimeScale(1);
        engine::prefs::StoredPreferences::Install(prefs);
        auto settings = std::dynamic_pointer_cast<game::GameSettings>(
            engine::assets::SettingsRegistry::Instance().Load("GameSettings"));
        settings->Deserialize({{"heroMovementSpeed", heroSpeed}});
        auto editable = std::make_shared<game::GameplayConfigScriptable>();
        editable->SetGameSettings(settings);
        // The shipped visuals settings: enemies from the shipped templates, the shipped icons.
        editable->Deserialize({{"enemiesVisualsSettings", "EnemiesVisualsSettings"},
                               {"equipmentVisualsSettings", "EquipmentVisualsSettings"}});
        config = editable;
        configService = std::make_shared<game::config::ConfigService>(roster.Build());
    }
    ~CombatWorld() {
        loop.Loop().Shutdown();
        engine::prefs::StoredPreferences::Install(nullptr);
        engine::Time::SetTimeScale(1);
    }

    // Builds the level and the services in the controller's order, then initialises the level.
    CombatWorld& Start() {
        auto root = loop.GetScene().Instantiate(game::BuildCoreGameplayLevel);
        level = root->GetComponent<game::CoreGameplayLevel>();
        auto logger = qmodules::value_logger::Logger::GetLogger<CombatWorld>(false);
        perks = std::make_shared<game::PerksService>(configService, logger);
        waves = std::make_shared<game::WavesService>(
            configService, nullptr, [this] { ++winRequests; }, level->BossIntroBanner(), logger);
        heroService = std::make_shared<game::HeroService>(configService, *config, nullptr, logger);
        enemies = std::make_shared<game::EnemiesService>(
            waves, heroService, std::weak_ptr<game::IEnemySpawner>(level->EnemySpawner().Weak()),
            [this](std::int64_t c) { coins += c; }, [this](int xp) { experience += xp; }, logger);
        context = std::make_unique<game::CoreGameplayContext>(
            engine::tasks::CancellationToken{}, nullptr, nullptr, config, level, nullptr, nullptr,
            configService, nullptr, nullptr, nullptr, perks, waves, heroService, enemies);
        level->Init(*context);
        return *this;
    }

    game::Hero& Hero() { return *level->Hero(); }
    game::EnemySpawner& Spawner() { return *level->EnemySpawner(); }

    // The enemies in combat, in spawn order.
    std::vector<engine::Handle<game::Enemy>> Enemies() const {
        std::vector<engine::Handle<game::Enemy>> out;
        for (const auto& e : enemies->EnemiesInCombat())
            out.emplace_back(std::weak_ptr<game::Enemy>(std::dynamic_pointer_cast<game::Enemy>(e)));
        return out;
    }
    // Every enemy object under the spawner, dead ones included until they are destroyed.
    std::vector<engine::Handle<game::Enemy>> EnemyObjects() const {
        return level->EnemySpawner()->Owner().GetComponentsInChildren<game::Enemy>(true);
    }

    game::HeroEquipment& WeaponOf(EquipmentType type) {
        for (const auto& w : level->Hero()->_heroEquipments) {
            if (w && w->_equipmentType == type) return *w;
        }
        throw std::logic_error("no such weapon on the hero");
    }
    template <class Weapon>
    Weapon& WeaponOf() {
        for (const auto& w : level->Hero()->_heroEquipments) {
            if (auto* typed = dynamic_cast<Weapon*>(w.Get())) return *typed;
        }
        throw std::logic_error("no such weapon on the hero");
    }

    // The game's audio manager (its template, with the shipped sounds) on a silent backend.
    void WithSound() {
        audio =
            std::make_unique<engine::audio::AudioSystem>(loop.Loop(), engine::audio::CreateSilentBackend());
        auto manager = std::dynamic_pointer_cast<engine::assets::ObjectTemplate>(
            engine::assets::AssetSystem::Instance().LoadNow(game::AudioManager::TemplateKey));
        manager->Instantiate(loop.GetScene());
        game::AudioManager::Instance()->SetMusicEnabled(false);
    }
    // The names of the effect clips playing now.
    std::vector<std::string> PlayingClips() const {
        std::vector<std::string> names;
        auto* manager = game::AudioManager::Instance();
        if (!manager) return names;
        for (const auto& child : manager->Owner().Children()) {
            auto* source = child->GetComponentPtr<engine::audio::SoundSource>();
            if (source && source->IsPlaying() && source->Clip()) names.push_back(source->Clip()->Name());
        }
        return names;
    }

    // Runs frames until `count` enemies are in combat (false when they never are).
    bool SpawnUntil(std::size_t count, int maxFrames = 600) {
        return loop.RunUntil([&] { return enemies->EnemiesInCombat().size() >= count; }, maxFrames);
    }
    // Puts an enemy at x on its own ground line (it keeps walking from there unless it has arrived).
    static void Place(game::Enemy& enemy, float x) {
        engine::Vec3 at = enemy.GetTransform().Position();
        at.x = x;
        enemy.GetTransform().SetPosition(at);
    }

    void Frames(int n) { loop.RunFrames(n); }
    // Runs whole seconds of frames (at the loop's step).
    void Seconds(float seconds) { loop.RunFrames(static_cast<int>(seconds / step() + 0.5f)); }
    float step() const { return _step; }

    std::shared_ptr<engine::prefs::StoredPreferences> prefs = engine::prefs::StoredPreferences::InMemory();
    engine::testkit::TestLoop loop;
    float _step;
    engine::physics::PhysicsWorld world{loop.Loop()};
    engine::tween::TweenManager tweens{loop.Loop()};
    std::shared_ptr<const game::GameplayConfigScriptable> config;
    std::shared_ptr<game::config::ConfigService> configService;
    std::shared_ptr<game::PerksService> perks;
    std::shared_ptr<game::WavesService> waves;
    std::shared_ptr<game::HeroService> heroService;
    std::shared_ptr<game::EnemiesService> enemies;
    engine::Handle<game::CoreGameplayLevel> level;
    std::unique_ptr<game::CoreGameplayContext> context;
    std::unique_ptr<engine::audio::AudioSystem> audio;
    std::int64_t coins = 0;
    int experience = 0;
    int winRequests = 0;
};

}  // namespace combattest
