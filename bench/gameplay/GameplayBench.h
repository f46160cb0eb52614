#pragma once
// What the gameplay benchmarks share: the board, the fixed step, where recycled balls re-enter, and
// a headless run of the game's own level (its template, its Init, the audio manager with the game's
// sounds, the null display, tweens and physics) driven frame by frame on the fixed-step clock.
//
// Every benchmark of this executable reports, per frame, the same counters so that two sides can be
// compared at one size: "inPlay" (balls in play after the frame, counted), "contacts" (pairs the
// simulation tracks), and "perStep", the time per frame that stepped the physics (a frame frozen by
// the bonus counter steps none, so dividing by frames would flatter the game). A fight adds, also
// counted frame by frame: "enemies" (in combat), "fired" (weapons that fired a burst) and "kills".
//
// Each measured frame is an out-of-line Frame function and each frame that stepped calls
// FrameTally::AddSteppingFrame, so an instruction count of exactly the measured frames is callgrind's
// with --toggle-collect='*ShippedRun::Frame(*' (or '*BareBoard::Frame(*', '*GameRun::Frame(*'),
// divided by the calls of AddSteppingFrame.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "config/ConfigService.h"
#include "core/audio/AudioManager.h"
#include "core/audio/GameSoundBank.h"
#include "core/context/CoreGameplayContext.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/level/BoardLayout.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/LevelTemplate.h"
#include "core/level/characters/Hero.h"
#include "core/level/characters/HeroEquipment.h"
#include "core/services/enemies/EnemiesService.h"
#include "core/services/hero/HeroService.h"
#include "core/services/perks/PerksService.h"
#include "core/services/waves/WavesService.h"
#include "embedded_assets/EmbeddedAssets.h"
#include "engine/assets/EmbeddedFiles.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/loop/Clock.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"

namespace gameplay_bench {

constexpr float kStep = 0.02f;
constexpr int kWarmUpFrames = 150;
constexpr float kLaunchSpeed = 4;

// Where a recycled ball re-enters: spread along the top of the board.
inline engine::Vec2 RespawnPoint(int i, const game::BoardSpec& board) {
    float width = board.bounds.right - board.bounds.left - 0.6f;
    return {board.bounds.left + 0.3f + width * static_cast<float>((i * 37) % 100) / 100.0f, 2.3f};
}

// Below the top of the bucket row: in a bucket, or resting on a divider.
inline bool Landed(engine::Vec2 p, const game::BoardSpec& board) {
    return p.y < board.bucketRow.top - 0.1f;
}

// Per-frame averages of what a side did, set as the benchmark's counters.
struct FrameTally {
    double inPlay = 0;
    double contacts = 0;
    double steppingFrames = 0;

    // Out of line, so that an instruction count can tell how many frames stepped.
    [[gnu::noinline]] void AddSteppingFrame() { steppingFrames += 1; }

    void Report(benchmark::State& state) const {
        using benchmark::Counter;
        state.counters["inPlay"] = Counter(inPlay, Counter::kAvgIterations);
        state.counters["contacts"] = Counter(contacts, Counter::kAvgIterations);
        // Seconds per stepping frame: the rate of stepping frames, inverted.
        state.counters["perStep"] = Counter(steppingFrames, Counter::kIsRate | Counter::kInvert);
    }
};

// Per-frame averages of what a fight did, set as the benchmark's counters.
struct FightTally {
    double enemies = 0;
    double fired = 0;
    double kills = 0;

    void Report(benchmark::State& state) const {
        using benchmark::Counter;
        state.counters["enemies"] = Counter(enemies, Counter::kAvgIterations);
        state.counters["fired"] = Counter(fired, Counter::kAvgIterations);
        state.counters["kills"] = Counter(kills, Counter::kAvgIterations);
    }
};

// Watches a run's fight frame by frame. A weapon fired when its attack cooldown went up: it only runs
// down between bursts and is reset to the row's cooldown as a burst goes out.
class FightWatch {
  public:
    FightWatch(game::Hero& hero, game::EnemiesService& enemies)
        : _hero(&hero),
          _enemies(&enemies),
          _kills(enemies.EnemyDead.Add([this](const game::EnemiesService::EnemyPtr&) { ++_killed; })) {}

    void BeforeFrame() {
        _cooldowns.clear();
        for (const auto& w : _hero->_heroEquipments) _cooldowns.push_back(w ? w->AttackCooldownLeft() : 0);
    }
    void AfterFrame(FightTally& tally) {
        for (std::size_t i = 0; i < _cooldowns.size() && i < _hero->_heroEquipments.size(); ++i) {
            const auto* w = _hero->_heroEquipments[i].Get();
            if (w && w->AttackCooldownLeft() > _cooldowns[i]) tally.fired += 1;
        }
        tally.enemies += static_cast<double>(_enemies->EnemiesInCombatCount());
        tally.kills += static_cast<double>(_killed);
        _killed = 0;
    }

  private:
    game::Hero* _hero;
    game::EnemiesService* _enemies;
    engine::events::Subscription _kills;
    long long _killed = 0;
    std::vector<float> _cooldowns;
};

// Counts the frames in which the physics stepped at least once.
class StepCounter final : public engine::loop::IFrameSystem {
  public:
    void OnFixedStep(float) override { ++_steps; }
    long long Steps() const { return _steps; }

  private:
    long long _steps = 0;
};

// Stands in for a player who keeps the board full: every ball the buckets have hidden goes back in
// at the top, and so does one resting below the bucket row that no bucket took. A player's eye costs
// the game nothing, so the stand-in stays cheap: a tenth of the balls a frame are looked at for
// resting ones, and the pool is walked only when a ball is missing.
class KeepBoardFull final : public engine::Component {
  public:
    engine::Handle<game::PachinkoBallSpawner> spawner;
    const game::BoardSpec* board = nullptr;

  protected:
    void OnUpdate() override {
        auto* s = spawner.Get();
        if (!s || s->BallPool().empty()) return;
        const auto& pool = s->BallPool();
        for (std::size_t k = 0; k < pool.size() / 10 + 1; ++k) {
            _next = (_next + 1) % pool.size();
            auto* ball = pool[_next].Get();
            if (ball && ball->Owner().ActiveSelf() && Landed(ball->_rb->Position(), *board))
                s->HideBall(ball->BallId());
        }
        if (s->ActiveBallCount() >= static_cast<int>(pool.size())) return;
        for (const auto& handle : pool) {
            auto* ball = handle.Get();
            if (ball && !ball->Owner().ActiveSelf()) s->TrySpawn(false, RespawnPoint(ball->BallId(), *board));
        }
    }

  private:
    std::size_t _next = 0;
};

// The engine of a headless run on the fixed-step clock, as the executable composes it: the frame
// loop with the null display (and the interface system after it, when asked), tweens, silent
// audio, physics and a step counter, over in-memory stored preferences and one seed.
class HeadlessEngine {
  public:
    explicit HeadlessEngine(bool withInterface)
        : loop(std::make_unique<engine::loop::FixedStepClock>(kStep)),
          display(NullDisplay()),
          tweens(loop),
          audio(loop, engine::audio::CreateSilentBackend()),
          world(loop) {
        engine::Random::Seed(7);
        engine::prefs::StoredPreferences::Install(engine::prefs::StoredPreferences::InMemory());
        loop.AddSystem(&display);
        if (withInterface) {
            ui.emplace(&display);
            loop.AddSystem(&*ui);
        }
        loop.AddSystem(&steps);
    }
    ~HeadlessEngine() { Shutdown(); }
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    // Ends the loop (its objects' hooks run); the owner calls it once what it holds is let go.
    void Shutdown() {
        if (_shutDown) return;
        _shutDown = true;
        loop.Shutdown();
        loop.RemoveSystem(&steps);
        if (ui) loop.RemoveSystem(&*ui);
        loop.RemoveSystem(&display);
        engine::prefs::StoredPreferences::Install(nullptr);
    }
    // One frame, counted in `tally` when the physics stepped.
    void Frame(FrameTally& tally) {
        const long long before = steps.Steps();
        loop.RunFrame();
        if (steps.Steps() != before) tally.AddSteppingFrame();
        tally.contacts += static_cast<double>(world.ContactCount());
    }

    static engine::render::RenderOptions NullDisplay() {
        engine::render::RenderOptions o;
        o.mode = engine::render::DisplayMode::Null;
        return o;
    }

    engine::loop::FrameLoop loop;
    engine::render::RenderSystem display;
    std::optional<engine::ui::UiSystem> ui;
    engine::tween::TweenManager tweens;
    engine::audio::AudioSystem audio;
    engine::physics::PhysicsWorld world;
    StepCounter steps;

  private:
    bool _shutDown = false;
};

// The game's level with `balls` balls allowed and launched, after its first frame, over the shipped
// configuration. Given a fight's configuration instead, the run also has the services a fight needs
// (perks, waves, enemies) and the enemies' visuals, so its enemy spawner sends that one's waves in.
class GameRun {
  public:
    explicit GameRun(int balls, std::shared_ptr<game::config::ConfigService> fight = nullptr)
        : headless(false), board(game::LoadBoardSpec()), loop(headless.loop) {
        auto settings = std::make_shared<game::GameSettings>();
        auto fields =
            nlohmann::json::parse(*engine::assets::EmbeddedFiles::Find("settings/GameSettings.json"));
        fields["maxBallsAmount"] = balls;
        fields["spawnerInitialBallsAmount"] = balls;
        settings->Deserialize(fields);
        config = std::make_shared<game::GameplayConfigScriptable>();
        config->SetGameSettings(settings);
        if (fight) config->Deserialize({{"enemiesVisualsSettings", "EnemiesVisualsSettings"}});
        // The run reads the fight's configuration, or else the shipped one.
        auto configService = fight ? fight : game::config::ConfigService::FromSettings();
        auto logger = qmodules::value_logger::Logger::GetLogger<GameRun>(false);

        auto& scene = loop.GetScene();
        scene.Instantiate([](engine::Scene& s, engine::SceneObject* parent) {
            auto o = s.CreateObject("AudioManager", parent);
            auto manager = o->AddComponent<game::AudioManager>();
            game::GameSoundBank::Apply(*manager);
            manager->autoStartMusic = false;
            return o;
        });
        root = scene.Instantiate(game::BuildCoreGameplayLevel);
        level = root->GetComponent<game::CoreGameplayLevel>();
        hero = std::make_shared<game::HeroService>(configService, *config, nullptr, logger);
        if (fight) {
            perks = std::make_shared<game::PerksService>(configService, logger);
            waves = std::make_shared<game::WavesService>(configService, nullptr, nullptr,
                                                         level->BossIntroBanner(), logger);
            enemies = std::make_shared<game::EnemiesService>(
                waves, hero, std::weak_ptr<game::IEnemySpawner>(level->EnemySpawner().Weak()), nullptr,
                nullptr, logger);
        }
        context = std::make_unique<game::CoreGameplayContext>(
            engine::tasks::CancellationToken{}, nullptr, nullptr, config, level, nullptr, nullptr,
            configService, nullptr, nullptr, nullptr, perks, waves, hero, enemies);
        level->Init(*context);
        auto keeper = root->AddComponent<KeepBoardFull>();
        keeper->spawner = level->PachinkoBallSpawner();
        keeper->board = &board;
        for (int i = 0; i < balls; ++i) level->PachinkoBallSpawner()->TrySpawn(false, RespawnPoint(i, board));
        loop.RunFrame();  // start hooks
    }
    ~GameRun() {
        if (enemies) enemies->Dispose();
        headless.Shutdown();
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // One frame, added to the tally (out of line, so that an instruction count can be taken of it).
    [[gnu::noinline]] void Frame(FrameTally& tally) {
        headless.Frame(tally);
        tally.inPlay += level->PachinkoBallSpawner()->ActiveBallCount();
    }

    HeadlessEngine headless;
    game::BoardSpec board;
    engine::loop::FrameLoop& loop;
    std::shared_ptr<game::GameplayConfigScriptable> config;
    std::shared_ptr<game::PerksService> perks;
    std::shared_ptr<game::WavesService> waves;
    std::shared_ptr<game::HeroService> hero;
    std::shared_ptr<game::EnemiesService> enemies;
    std::unique_ptr<game::CoreGameplayContext> context;
    engine::Handle<engine::SceneObject> root;
    engine::Handle<game::CoreGameplayLevel> level;
};

}  // namespace gameplay_bench
