// A pachinko board of 100 static circle pegs between two edge walls, with 50, 200 or 1000 balls
// falling through it; a ball that drops out at the bottom goes back to the top at rest, so the
// board stays busy. Three ways to run one fixed step of 0.02 s:
//   BareBox2D     the simulation library alone, holding the same bodies;
//   PhysicsWorld  the engine's world stepped directly (transform syncing and contact delivery to
//                 the components included);
//   FrameLoop     a whole headless frame of the loop (scene phases, the fixed step, the recycling
//                 done by a component), the shape of a game frame with nothing else in it.
// The wrapper's overhead is the ratio of the last two to the first.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/Clock.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/Body.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

constexpr float kStep = 0.02f;
constexpr float kPegRadius = 0.12f;
constexpr float kBallRadius = 0.15f;
constexpr float kTop = 16;
constexpr int kWarmUpSteps = 150;

struct Layout {
    std::vector<engine::Vec2> pegs;
    std::vector<engine::Vec2> balls;
    engine::Vec2 RespawnPoint(int i) const { return {-4.6f + 0.37f * static_cast<float>(i % 25), kTop}; }
};

Layout MakeLayout(int ballCount) {
    Layout l;
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 10; ++col) {
            float x = -4.5f + static_cast<float>(col) + (row % 2 ? 0.5f : 0.0f) - 0.25f;
            l.pegs.push_back({x, 2 + 1.2f * static_cast<float>(row)});
        }
    }
    for (int i = 0; i < ballCount; ++i) {
        l.balls.push_back(
            {-4.6f + 0.37f * static_cast<float>(i % 25), kTop + 0.4f * static_cast<float>(i / 25)});
    }
    return l;
}

const engine::Vec2 kWalls[2][2] = {{{-5, -1}, {-5, 40}}, {{5, -1}, {5, 40}}};

// --- the library alone ---------------------------------------------------------------------------

void BM_BareBox2D(benchmark::State& state) {
    Layout layout = MakeLayout(static_cast<int>(state.range(0)));
    b2World world(b2Vec2(0, -9.81f));
    b2FixtureDef fd;
    fd.friction = 0.2f;
    fd.restitution = 0.5f;
    fd.density = 1;
    for (engine::Vec2 p : layout.pegs) {
        b2BodyDef bd;
        bd.position.Set(p.x, p.y);
        b2CircleShape c;
        c.m_radius = kPegRadius;
        fd.shape = &c;
        world.CreateBody(&bd)->CreateFixture(&fd);
    }
    for (const auto& w : kWalls) {
        b2BodyDef bd;
        b2EdgeShape e;
        e.SetTwoSided(b2Vec2(w[0].x, w[0].y), b2Vec2(w[1].x, w[1].y));
        fd.shape = &e;
        world.CreateBody(&bd)->CreateFixture(&fd);
    }
    std::vector<b2Body*> balls;
    for (engine::Vec2 p : layout.balls) {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position.Set(p.x, p.y);
        bd.angularDamping = 0.05f;
        b2CircleShape c;
        c.m_radius = kBallRadius;
        fd.shape = &c;
        balls.push_back(world.CreateBody(&bd));
        balls.back()->CreateFixture(&fd);
    }
    auto step = [&] {
        world.Step(kStep, 8, 3);
        for (std::size_t i = 0; i < balls.size(); ++i) {
            if (balls[i]->GetPosition().y >= 0) continue;
            engine::Vec2 p = layout.RespawnPoint(static_cast<int>(i));
            balls[i]->SetTransform(b2Vec2(p.x, p.y), 0);
            balls[i]->SetLinearVelocity(b2Vec2(0, 0));
        }
    };
    for (int i = 0; i < kWarmUpSteps; ++i) step();
    for (auto _ : state) step();
    state.counters["contacts"] = static_cast<double>(world.GetContactCount());
}
BENCHMARK(BM_BareBox2D)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// --- the engine's physics layer -------------------------------------------------------------------

using namespace engine;
using namespace engine::physics;

// What the game would do: drops balls that fell out back at the top.
class Recycler : public Component {
  public:
    const Layout* layout = nullptr;
    std::vector<Handle<Body>> balls;
    void Recycle() {
        for (std::size_t i = 0; i < balls.size(); ++i) {
            Body* b = balls[i].Get();
            if (b->Position().y >= 0) continue;
            b->Teleport(layout->RespawnPoint(static_cast<int>(i)), 0);
            b->SetVelocity({0, 0});
        }
    }

  protected:
    void OnFixedStep() override { Recycle(); }
};

struct EngineBoard {
    explicit EngineBoard(int ballCount)
        : layout(MakeLayout(ballCount)),
          loop(std::make_unique<loop::FixedStepClock>(kStep)),
          world(loop, PhysicsSettings{}) {
        Scene& scene = loop.GetScene();
        PhysicsMaterial material{0.2f, 0.5f};
        auto board = scene.CreateObject("board");
        for (Vec2 p : layout.pegs) {
            auto peg = scene.CreateObject("peg", board);
            peg->GetTransform().SetPosition(p);
            peg->AddComponent<CircleCollider>(kPegRadius)->SetMaterial(material);
        }
        for (const auto& w : kWalls) {
            auto wall = scene.CreateObject("wall", board);
            wall->AddComponent<EdgeCollider>(std::vector<Vec2>{w[0], w[1]})->SetMaterial(material);
        }
        auto ballsParent = scene.CreateObject("balls");
        recycler = ballsParent->AddComponent<Recycler>();
        recycler->layout = &layout;
        for (Vec2 p : layout.balls) {
            auto ball = scene.CreateObject("ball", ballsParent);
            ball->GetTransform().SetPosition(p);
            recycler->balls.push_back(ball->AddComponent<Body>(BodyType::Dynamic));
            ball->AddComponent<CircleCollider>(kBallRadius)->SetMaterial(material);
        }
        loop.RunFrame();  // start hooks
    }
    Layout layout;
    loop::FrameLoop loop;
    PhysicsWorld world;
    Handle<Recycler> recycler;
};

void BM_PhysicsWorld(benchmark::State& state) {
    EngineBoard board(static_cast<int>(state.range(0)));
    auto step = [&] {
        board.world.OnFixedStep(kStep);
        board.recycler->Recycle();
    };
    for (int i = 0; i < kWarmUpSteps; ++i) step();
    for (auto _ : state) step();
    state.counters["contacts"] = static_cast<double>(board.world.ContactCount());
}
BENCHMARK(BM_PhysicsWorld)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameLoop(benchmark::State& state) {
    EngineBoard board(static_cast<int>(state.range(0)));
    for (int i = 0; i < kWarmUpSteps; ++i) board.loop.RunFrame();
    for (auto _ : state) board.loop.RunFrame();  // one fixed step per frame
    state.counters["contacts"] = static_cast<double>(board.world.ContactCount());
}
BENCHMARK(BM_FrameLoop)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
