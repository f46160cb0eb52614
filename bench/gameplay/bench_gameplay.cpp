// One fixed-step frame of a run on the first board layout (about 90 pegs, its breakable pegs,
// bonus counter, walls, gates and the bucket row) at 30 balls (the game's cap), 50, 200 and 1000,
// against the bare simulation library holding the same bodies, stepped alone.
//
//   GameFrame  a whole headless frame of the game's loop (see GameplayBench.h): the level from its
//              template, the balls' contact hooks and sounds, the buckets hiding the balls that
//              enter them and a stand-in player who launches every hidden ball again at the top;
//              the level alone, without the interface or a fight (ShippedRunFrame in
//              bench_shipped.cpp measures the game as it is played).
//   BareBox2D  the library's world with the same static shapes, sensors and balls (balls pass
//              through one another, as the game's layers make them), one step of 0.02 s, and the
//              same recycling by teleport.
//
// Compare "perStep" of GameFrame and BareBox2D at the same size: the cost of everything the game
// adds to a frame that steps. "inPlay" and "contacts" show that both sides simulate the same board.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <random>
#include <vector>

#include "GameplayBench.h"
#include "engine/render/Display.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiFactory.h"

using namespace gameplay_bench;

namespace {

// --- the library alone ---------------------------------------------------------------------------

// The library's world with the board's bodies and `count` balls, recycled as the game recycles them.
class BareBoard {
  public:
    explicit BareBoard(int count)
        : _board(game::LoadBoardSpec()), _layout(game::LoadBoardLayout(_board.layouts[0], _board)) {
        const game::BoardSpec& board = _board;
        const game::BoardLayout& layout = _layout;
        for (engine::Vec2 p : layout.pegs) Circle(p, layout.pegRadius, board.pegMaterial);
        for (engine::Vec2 p : layout.breakablePegs) Circle(p, layout.breakablePegRadius, board.pegMaterial);
        Circle(layout.bonusCounter.position, layout.bonusCounter.radius, board.pegMaterial);
        for (const auto& wall : layout.walls) Polyline(wall, board.wallMaterial);
        for (const auto& gate : layout.multiplierGates) Box(gate.position, gate.size, true);
        Polyline(board.frame, board.wallMaterial);
        const auto& b = board.bounds;
        Polyline({{b.left, b.bottom}, {b.right, b.bottom}}, board.floorMaterial);
        for (std::size_t i = 0; i < board.bucketRow.equipment.size(); ++i) {
            float left = board.BucketLeft(i), right = board.BucketRight(i);
            Box({(left + right) / 2, (b.bottom + board.bucketRow.top) / 2},
                {right - left, board.bucketRow.top - b.bottom}, true);
            if (i + 1 < board.bucketRow.equipment.size()) {
                float x = (right + board.BucketLeft(i + 1)) / 2;
                Polyline({{x, b.bottom}, {x, board.bucketRow.top}}, board.wallMaterial);
            }
        }
        for (int i = 0; i < count; ++i) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.angularDamping = 0.05f;
            bd.gravityScale = board.ball.gravityScale;
            b2Body* ball = _world.CreateBody(&bd);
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
            Launch(ball, i);
            _balls.push_back(ball);
        }
    }

    // One step of 0.02 s, and the same recycling by teleport.
    void Step() {
        _world.Step(kStep, 8, 3);
        for (std::size_t i = 0; i < _balls.size(); ++i) {
            b2Vec2 p = _balls[i]->GetPosition();
            if (Landed({p.x, p.y}, _board)) Launch(_balls[i], static_cast<int>(i));
        }
    }
    // One measured frame, added to the tally (kept out of line, so that an instruction count can be
    // taken of exactly these frames).
    [[gnu::noinline]] void Frame(FrameTally& tally) {
        Step();
        tally.inPlay += InPlay();
        tally.contacts += _world.GetContactCount();
        tally.AddSteppingFrame();
    }

  private:
    // In play: above the bucket row and inside the frame (a landed ball went back in at the top).
    int InPlay() const {
        const auto& b = _board.bounds;
        int n = 0;
        for (const b2Body* ball : _balls) {
            b2Vec2 p = ball->GetPosition();
            n += !Landed({p.x, p.y}, _board) && p.x >= b.left && p.x <= b.right && p.y >= b.bottom ? 1 : 0;
        }
        return n;
    }

    void Launch(b2Body* ball, int i) {
        engine::Vec2 p = RespawnPoint(i, _board);
        ball->SetTransform(b2Vec2(p.x, p.y), 0);
        engine::Vec2 d = engine::Vec2{-1 + 2 * _unit(_rng), -_unit(_rng)}.Normalized();
        ball->SetLinearVelocity(b2Vec2(d.x * kLaunchSpeed, d.y * kLaunchSpeed));
        ball->SetAngularVelocity(0);
    }

    void Fixture(b2Body* body, const b2Shape& shape, const engine::physics::PhysicsMaterial& m, bool sensor) {
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.friction = m.friction;
        fd.restitution = m.bounciness;
        fd.isSensor = sensor;
        body->CreateFixture(&fd);
    }
    b2Body* StaticBody(engine::Vec2 at) {
        b2BodyDef bd;
        bd.position.Set(at.x, at.y);
        return _world.CreateBody(&bd);
    }
    void Circle(engine::Vec2 at, float radius, const engine::physics::PhysicsMaterial& m) {
        b2CircleShape c;
        c.m_radius = radius;
        Fixture(StaticBody(at), c, m, false);
    }
    void Polyline(const std::vector<engine::Vec2>& points, const engine::physics::PhysicsMaterial& m) {
        b2Body* body = StaticBody({});
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            b2EdgeShape e;
            e.SetTwoSided(b2Vec2(points[i].x, points[i].y), b2Vec2(points[i + 1].x, points[i + 1].y));
            Fixture(body, e, m, false);
        }
    }
    void Box(engine::Vec2 at, engine::Vec2 size, bool sensor) {
        b2PolygonShape p;
        p.SetAsBox(size.x / 2, size.y / 2);
        Fixture(StaticBody(at), p, {}, sensor);
    }

    game::BoardSpec _board;
    game::BoardLayout _layout;
    b2World _world{b2Vec2(0, -9.81f)};
    std::vector<b2Body*> _balls;
    std::mt19937 _rng{7};
    std::uniform_real_distribution<float> _unit{0, 1};
};

void BM_BareBox2D(benchmark::State& state) {
    peghero_assets::InstallEmbeddedAssets();
    BareBoard bare(static_cast<int>(state.range(0)));
    for (int i = 0; i < kWarmUpFrames; ++i) bare.Step();
    FrameTally tally;
    for (auto _ : state) bare.Frame(tally);
    tally.Report(state);
}
BENCHMARK(BM_BareBox2D)->Arg(30)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// --- the game ------------------------------------------------------------------------------------

void BM_GameFrame(benchmark::State& state) {
    peghero_assets::InstallEmbeddedAssets();
    GameRun run(static_cast<int>(state.range(0)));
    FrameTally warmUp;
    for (int i = 0; i < kWarmUpFrames; ++i) run.Frame(warmUp);
    FrameTally tally;
    for (auto _ : state) run.Frame(tally);
    tally.Report(state);
}
BENCHMARK(BM_GameFrame)->Arg(30)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// --- a press ----------------------------------------------------------------------------------------

// A press on a button of a canvas while the level with its balls fills the scene: the press looks
// at the canvases alone, so its cost does not grow with the board.
void BM_PressWhileTheBoardPlays(benchmark::State& state) {
    peghero_assets::InstallEmbeddedAssets();
    GameRun run(static_cast<int>(state.range(0)));
    auto& scene = run.loop.GetScene();
    auto events = scene.CreateObject("EventSystem")->AddComponent<engine::ui::EventSystem>();
    auto canvas = engine::ui::CreateCanvas(scene, "Canvas");
    auto button = engine::ui::CreateButton(scene, "Button", &canvas->Owner(), "PRESS", engine::Color::White(),
                                           engine::Color::Black());
    button->Owner().GetComponent<engine::ui::RectTransform>()->Place({0.5f, 0.5f}, {400, 200});
    int clicks = 0;
    auto subscription = button->OnClick().Add([&] { ++clicks; });
    const engine::Vec2 centre = engine::render::Display::FrameSize() * 0.5f;
    for (auto _ : state) benchmark::DoNotOptimize(events->Press(centre).clicked);
    state.counters["objects"] = static_cast<double>(scene.ObjectCount());
    if (clicks == 0) state.SkipWithError("the press missed the button");
}
BENCHMARK(BM_PressWhileTheBoardPlays)->Arg(30)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
