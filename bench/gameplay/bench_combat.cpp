// One fixed-step frame of a fight: the game's level with 30 balls on the board (the game's cap),
// 12 enemies (two of each kind) standing at their ranges in front of the hero, and all five weapons
// firing (at level 5 of the shipped configuration), with the run's services, the audio manager with
// the game's sounds, the null display, tweens and physics. Enemies and hero have health enough never to die,
// so every frame is alike. Compare its "perStep" (the time per frame that stepped the physics: a frame frozen
// by the bonus counter steps none) with BareBox2D at 30 balls, the library alone holding the board and the
// balls.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "config/ConfigService.h"
#include "config/generated/ConfigData.h"
#include "core/audio/AudioManager.h"
#include "core/audio/GameSoundBank.h"
#include "core/context/CoreGameplayContext.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/level/BoardLayout.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/LevelTemplate.h"
#include "core/level/characters/HeroEquipment.h"
#include "core/services/enemies/EnemiesService.h"
#include "core/services/hero/HeroService.h"
#include "core/services/perks/PerksService.h"
#include "core/services/waves/WavesService.h"
#include "embedded_assets/EmbeddedAssets.h"
#include "engine/assets/EmbeddedFiles.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/loop/Clock.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TweenManager.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kBalls = 30;
constexpr int kWarmUpFrames = 300;  // the enemies walk in and take their places
constexpr int kWeaponLevel = 5;

using game::config::EnemyType;
using game::config::EquipmentType;

// Two of each kind, at ranges from just in front of the hero to the middle of the combat area.
std::shared_ptr<game::config::ConfigData> FightConfig() {
    auto data = std::make_shared<game::config::ConfigData>();
    auto settings = std::make_shared<game::config::Settings>();
    settings->heroHealth = 1 << 30;
    data->settings.push_back(settings);
    const EnemyType kinds[] = {EnemyType::Eyeball,  EnemyType::Goblin, EnemyType::Mage,
                               EnemyType::Skeleton, EnemyType::Slime,  EnemyType::GoblinBoss};
    for (int i = 0; i < 12; ++i) {
        auto enemy = std::make_shared<game::config::EnemySettings>();
        enemy->id = "enemy_" + std::to_string(i);
        enemy->type = kinds[i % 6];
        enemy->movementSpeed = 3;
        enemy->heatlh = 1 << 30;
        enemy->damage = 1;
        enemy->attackCooldown = 1;
        enemy->range = 0.8f + 0.3f * static_cast<float>(i);
        data->enemySettings.push_back(enemy);
        auto entry = std::make_shared<game::config::EnemyWavesSettings>();
        entry->id = "entry_" + std::to_string(i);
        entry->enemyId = enemy->id;
        entry->position = i % 3;
        entry->cooldownFromWaveStart = 0.1f * static_cast<float>(i);
        data->enemyWavesSettings.push_back(entry);
    }
    // The weapons as the shipped configuration has them half-way up their levels.
    const auto shipped = game::config::ConfigService::FromSettings()->ConfigData();
    for (const auto& row : shipped->characterEquipmentSettings) {
        if (row->level == kWeaponLevel) data->characterEquipmentSettings.push_back(row);
    }
    return data;
}

// Counts the frames in which the physics stepped.
class StepCounter final : public engine::loop::IFrameSystem {
  public:
    void OnFixedStep(float) override { ++steps; }
    long long steps = 0;
};

// A player who keeps the board full: a ball that a bucket took, or that lies below the bucket row,
// goes back in at the top.
class KeepBoardFull final : public engine::Component {
  public:
    engine::Handle<game::PachinkoBallSpawner> spawner;
    const game::BoardSpec* board = nullptr;

  protected:
    void OnUpdate() override {
        auto* s = spawner.Get();
        if (!s) return;
        for (const auto& handle : s->BallPool()) {
            auto* ball = handle.Get();
            if (!ball) continue;
            const int id = ball->BallId();
            if (ball->Owner().ActiveSelf()) {
                if (ball->_rb->Position().y >= board->bucketRow.top - 0.1f) continue;
                s->HideBall(id);
            }
            const float width = board->bounds.right - board->bounds.left - 0.6f;
            s->TrySpawn(false, engine::Vec2{board->bounds.left + 0.3f +
                                                width * static_cast<float>((id * 37) % 100) / 100.0f,
                                            2.3f});
        }
    }
};

struct FightRun {
    FightRun()
        : board(game::LoadBoardSpec()),
          loop(std::make_unique<engine::loop::FixedStepClock>(kStep)),
          display(NullDisplay()),
          tweens(loop),
          audio(loop, engine::audio::CreateSilentBackend()),
          world(loop) {
        engine::Random::Seed(7);
        engine::prefs::StoredPreferences::Install(engine::prefs::StoredPreferences::InMemory());
        loop.AddSystem(&display);
        loop.AddSystem(&stepCounter);

        auto settings = std::make_shared<game::GameSettings>();
        auto fields =
            nlohmann::json::parse(*engine::assets::EmbeddedFiles::Find("settings/GameSettings.json"));
        fields["maxBallsAmount"] = kBalls;
        fields["spawnerInitialBallsAmount"] = kBalls;
        settings->Deserialize(fields);
        auto config = std::make_shared<game::GameplayConfigScriptable>();
        config->SetGameSettings(settings);
        config->Deserialize({{"enemiesVisualsSettings", "EnemiesVisualsSettings"}});
        auto configService = std::make_shared<game::config::ConfigService>(FightConfig());
        auto logger = qmodules::value_logger::Logger::GetLogger<FightRun>(false);

        auto& scene = loop.GetScene();
        scene.Instantiate([](engine::Scene& s, engine::SceneObject* parent) {
            auto o = s.CreateObject("AudioManager", parent);
            auto manager = o->AddComponent<game::AudioManager>();
            game::GameSoundBank::Apply(*manager);
            manager->autoStartMusic = false;
            return o;
        });
        auto root = scene.Instantiate(game::BuildCoreGameplayLevel);
        level = root->GetComponent<game::CoreGameplayLevel>();
        perks = std::make_shared<game::PerksService>(configService, logger);
        waves = std::make_shared<game::WavesService>(configService, nullptr, nullptr,
                                                     level->BossIntroBanner(), logger);
        hero = std::make_shared<game::HeroService>(configService, *config, nullptr, logger);
        enemies = std::make_shared<game::EnemiesService>(
            waves, hero, std::weak_ptr<game::IEnemySpawner>(level->EnemySpawner().Weak()), nullptr, nullptr,
            logger);
        context = std::make_unique<game::CoreGameplayContext>(
            engine::tasks::CancellationToken{}, nullptr, nullptr, config, level, nullptr, nullptr,
            configService, nullptr, nullptr, nullptr, perks, waves, hero, enemies);
        level->Init(*context);
        auto keeper = root->AddComponent<KeepBoardFull>();
        keeper->spawner = level->PachinkoBallSpawner();
        keeper->board = &board;
        for (int i = 0; i < kWarmUpFrames; ++i) loop.RunFrame();
    }
    ~FightRun() {
        enemies->Dispose();
        loop.Shutdown();
        loop.RemoveSystem(&stepCounter);
        loop.RemoveSystem(&display);
        engine::prefs::StoredPreferences::Install(nullptr);
    }
    static engine::render::RenderOptions NullDisplay() {
        engine::render::RenderOptions o;
        o.mode = engine::render::DisplayMode::Null;
        return o;
    }
    int FiringWeapons() const {
        int n = 0;
        for (const auto& w : level->Hero()->_heroEquipments) n += w && w->HasTarget() ? 1 : 0;
        return n;
    }

    game::BoardSpec board;
    engine::loop::FrameLoop loop;
    engine::render::RenderSystem display;
    engine::tween::TweenManager tweens;
    engine::audio::AudioSystem audio;
    engine::physics::PhysicsWorld world;
    StepCounter stepCounter;
    engine::Handle<game::CoreGameplayLevel> level;
    std::shared_ptr<game::PerksService> perks;
    std::shared_ptr<game::WavesService> waves;
    std::shared_ptr<game::HeroService> hero;
    std::shared_ptr<game::EnemiesService> enemies;
    std::unique_ptr<game::CoreGameplayContext> context;
};

void BM_CombatFrame(benchmark::State& state) {
    peghero_assets::InstallEmbeddedAssets();
    FightRun run;
    const long long before = run.stepCounter.steps;
    for (auto _ : state) run.loop.RunFrame();  // one fixed step per frame, none while frozen
    const double stepping = static_cast<double>(run.stepCounter.steps - before);
    using benchmark::Counter;
    state.counters["perStep"] = Counter(stepping, Counter::kIsRate | Counter::kInvert);
    state.counters["inPlay"] = run.level->PachinkoBallSpawner()->ActiveBallCount();
    state.counters["enemies"] = static_cast<double>(run.enemies->EnemiesInCombat().size());
    state.counters["firing"] = run.FiringWeapons();
    state.counters["contacts"] = static_cast<double>(run.world.ContactCount());
}
BENCHMARK(BM_CombatFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
