// One fixed-step frame of a run with 50, 200 or 1000 balls on the first board layout (about 90
// pegs, its breakable pegs, bonus counter, walls, gates and the bucket row), against the bare
// simulation library holding the same bodies, stepped alone.
//
//   GameFrame  a whole headless frame of the game's loop: the level instantiated from its template
//              and initialised, the audio manager with the game's sounds, the null display, tweens,
//              the ball spawner's arrow, the balls' contact hooks and sounds, and a bucket stand-in
//              that sends every ball that lands back into the board through TrySpawn.
//   BareBox2D  the library's world with the same static shapes, sensors and balls (balls pass
//              through one another, as the game's layers make them), one step of 0.02 s, and the
//              same recycling by teleport.
//
// The ratio GameFrame / BareBox2D at the same ball count is the cost of everything the game adds.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "core/audio/AudioManager.h"
#include "core/audio/GameSoundBank.h"
#include "core/context/CoreGameplayContext.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/level/BoardLayout.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/LevelTemplate.h"
#include "core/services/hero/HeroService.h"
#include "embedded_assets/EmbeddedAssets.h"
#include "engine/assets/EmbeddedFiles.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/loop/Clock.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TweenManager.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kWarmUpSteps = 150;
constexpr float kLaunchSpeed = 4;

// Where a recycled ball re-enters: spread along the top of the board.
engine::Vec2 RespawnPoint(int i, const game::BoardSpec& board) {
    float width = board.bounds.right - board.bounds.left - 0.6f;
    return {board.bounds.left + 0.3f + width * static_cast<float>((i * 37) % 100) / 100.0f, 2.3f};
}

bool Landed(engine::Vec2 p, const game::BoardSpec& board) {
    return p.y < board.bucketRow.top - 0.1f;
}

// --- the library alone ---------------------------------------------------------------------------

void BM_BareBox2D(benchmark::State& state) {
    peghero_assets::InstallEmbeddedAssets();
    const game::BoardSpec board = game::LoadBoardSpec();
    const game::BoardLayout layout = game::LoadBoardLayout(board.layouts[0], board);
    const int count = static_cast<int>(state.range(0));

    b2World world(b2Vec2(0, -9.81f));
    auto fixture = [](b2Body* body, const b2Shape& shape, const engine::physics::PhysicsMaterial& m,
                      bool sensor) {
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.friction = m.friction;
        fd.restitution = m.bounciness;
        fd.isSensor = sensor;
        body->CreateFixture(&fd);
    };
    auto staticBody = [&](engine::Vec2 at) {
        b2BodyDef bd;
        bd.position.Set(at.x, at.y);
        return world.CreateBody(&bd);
    };
    auto circle = [&](engine::Vec2 at, float radius, const engine::physics::PhysicsMaterial& m) {
        b2CircleShape c;
        c.m_radius = radius;
        fixture(staticBody(at), c, m, false);
    };
    auto polyline = [&](const std::vector<engine::Vec2>& points, const engine::physics::PhysicsMaterial& m) {
        b2Body* body = staticBody({});
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            b2EdgeShape e;
            e.SetTwoSided(b2Vec2(points[i].x, points[i].y), b2Vec2(points[i + 1].x, points[i + 1].y));
            fixture(body, e, m, false);
        }
    };
    auto box = [&](engine::Vec2 at, engine::Vec2 size, bool sensor) {
        b2PolygonShape p;
        p.SetAsBox(size.x / 2, size.y / 2);
        fixture(staticBody(at), p, {}, sensor);
    };

    for (engine::Vec2 p : layout.pegs) circle(p, layout.pegRadius, board.pegMaterial);
    for (engine::Vec2 p : layout.breakablePegs) circle(p, layout.breakablePegRadius, board.pegMaterial);
    circle(layout.bonusCounter.position, layout.bonusCounter.radius, board.pegMaterial);
    for (const auto& wall : layout.walls) polyline(wall, board.wallMaterial);
    for (const auto& gate : layout.multiplierGates) box(gate.position, gate.size, true);
    polyline(board.frame, board.wallMaterial);
    const auto& b = board.bounds;
    polyline({{b.left, b.bottom}, {b.right, b.bottom}}, board.floorMaterial);
    for (std::size_t i = 0; i < board.bucketRow.equipment.size(); ++i) {
        float left = board.BucketLeft(i), right = board.BucketRight(i);
        box({(left + right) / 2, (b.bottom + board.bucketRow.top) / 2},
            {right - left, board.bucketRow.top - b.bottom}, true);
        if (i + 1 < board.bucketRow.equipment.size()) {
            float x = (right + board.BucketLeft(i + 1)) / 2;
            polyline({{x, b.bottom}, {x, board.bucketRow.top}}, board.wallMaterial);
        }
    }

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0, 1);
    auto launch = [&](b2Body* ball, int i) {
        engine::Vec2 p = RespawnPoint(i, board);
        ball->SetTransform(b2Vec2(p.x, p.y), 0);
        engine::Vec2 d = engine::Vec2{-1 + 2 * unit(rng), -unit(rng)}.Normalized();
        ball->SetLinearVelocity(b2Vec2(d.x * kLaunchSpeed, d.y * kLaunchSpeed));
        ball->SetAngularVelocity(0);
    };
    std::vector<b2Body*> balls;
    for (int i = 0; i < count; ++i) {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.angularDamping = 0.05f;
        bd.gravityScale = board.ball.gravityScale;
        b2Body* ball = world.CreateBody(&bd);
        b2CircleShape c;
        c.m_radius = board.ball.radius;
        b2FixtureDef fd;
        fd.shape = &c;
        fd.density = 1;
        fd.friction = board.ball.material.friction;
        fd.restitution = board.ball.material.bounciness;
        fd.filter.categoryBits = 0x0002;  // balls
        fd.filter.maskBits = 0xFFFF & ~0x0002;
        ball->CreateFixture(&fd);
        launch(ball, i);
        balls.push_back(ball);
    }
    auto step = [&] {
        world.Step(kStep, 8, 3);
        for (std::size_t i = 0; i < balls.size(); ++i) {
            b2Vec2 p = balls[i]->GetPosition();
            if (Landed({p.x, p.y}, board)) launch(balls[i], static_cast<int>(i));
        }
    };
    for (int i = 0; i < kWarmUpSteps; ++i) step();
    for (auto _ : state) step();
    state.counters["contacts"] = static_cast<double>(world.GetContactCount());
}
BENCHMARK(BM_BareBox2D)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// --- the game ------------------------------------------------------------------------------------

// Stands in for the buckets until they have their behaviour: a ball that lands goes back to the pool
// and a new one is launched at the top, so the board stays as busy as at the start.
class BucketStandIn : public engine::Component {
  public:
    engine::Handle<game::PachinkoBallSpawner> spawner;
    const game::BoardSpec* board = nullptr;
    int relaunched = 0;

  protected:
    void OnUpdate() override {
        auto* s = spawner.Get();
        for (const auto& ball : s->BallPool()) {
            if (!ball->Owner().ActiveSelf() || !Landed(ball->_rb->Position(), *board)) continue;
            const int id = ball->BallId();
            s->HideBall(id);
            s->TrySpawn(false, RespawnPoint(id, *board));
            ++relaunched;
        }
    }
};

struct GameRun {
    explicit GameRun(int balls)
        : board(game::LoadBoardSpec()),
          loop(std::make_unique<engine::loop::FixedStepClock>(kStep)),
          display(NullDisplay()),
          tweens(loop),
          audio(loop, engine::audio::CreateSilentBackend()),
          world(loop) {
        engine::Random::Seed(7);
        engine::prefs::StoredPreferences::Install(engine::prefs::StoredPreferences::InMemory());
        loop.AddSystem(&display);

        auto settings = std::make_shared<game::GameSettings>();
        auto fields =
            nlohmann::json::parse(*engine::assets::EmbeddedFiles::Find("settings/GameSettings.json"));
        fields["maxBallsAmount"] = balls;
        fields["spawnerInitialBallsAmount"] = balls;
        settings->Deserialize(fields);
        auto config = std::make_shared<game::GameplayConfigScriptable>();
        config->SetGameSettings(settings);
        hero = std::make_shared<game::HeroService>(
            nullptr, *config, nullptr, qmodules::value_logger::Logger::GetLogger<game::HeroService>(false));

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
        game::CoreGameplayContext context(engine::tasks::CancellationToken{}, nullptr, nullptr, config, level,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, hero, nullptr);
        level->Init(context);
        auto standIn = root->AddComponent<BucketStandIn>();
        standIn->spawner = level->PachinkoBallSpawner();
        standIn->board = &board;
        for (int i = 0; i < balls; ++i) level->PachinkoBallSpawner()->TrySpawn(false, RespawnPoint(i, board));
        loop.RunFrame();  // start hooks
    }
    ~GameRun() {
        loop.Shutdown();
        loop.RemoveSystem(&display);
        engine::prefs::StoredPreferences::Install(nullptr);
    }
    static engine::render::RenderOptions NullDisplay() {
        engine::render::RenderOptions o;
        o.mode = engine::render::DisplayMode::Null;
        return o;
    }

    game::BoardSpec board;
    engine::loop::FrameLoop loop;
    engine::render::RenderSystem display;
    engine::tween::TweenManager tweens;
    engine::audio::AudioSystem audio;
    engine::physics::PhysicsWorld world;
    std::shared_ptr<game::HeroService> hero;
    engine::Handle<game::CoreGameplayLevel> level;
};

void BM_GameFrame(benchmark::State& state) {
    peghero_assets::InstallEmbeddedAssets();
    GameRun run(static_cast<int>(state.range(0)));
    for (int i = 0; i < kWarmUpSteps; ++i) run.loop.RunFrame();
    for (auto _ : state) run.loop.RunFrame();  // one fixed step per frame
    state.counters["contacts"] = static_cast<double>(run.world.ContactCount());
    state.counters["inPlay"] = run.level->PachinkoBallSpawner()->ActiveBallCount();
}
BENCHMARK(BM_GameFrame)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
