// The bonus counter and the multiplier gates on small worlds: a spawner with real balls, hits and
// passes delivered as the physics layer delivers them, extra balls counted on the spawner.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config/ConfigService.h"
#include "core/data/GameSettings.h"
#include "core/level/PachinkoBonusCounter.h"
#include "core/level/PachinkoBonusMultiplier.h"
#include "core/level/balls/PachinkoBall.h"
#include "core/level/balls/PachinkoBallSpawner.h"
#include "core/services/perks/PerksService.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Body.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/TestLoop.h"

namespace game {
namespace {

using config::PerkType;
using engine::Handle;
using engine::SceneObject;
using namespace engine::physics;

constexpr int kFramesPerSecond = 60;

Handle<SceneObject> BuildBall(engine::Scene& scene, SceneObject* parent) {
    auto object = scene.CreateObject("PachinkoBall", parent);
    object->SetLayer(PachinkoBall::kLayer);
    auto body = object->AddComponent<Body>(BodyType::Dynamic);
    auto collider = object->AddComponent<CircleCollider>(0.1f);
    auto ball = object->AddComponent<PachinkoBall>();
    ball->_rb = body;
    ball->_collider = collider;
    return object;
}

std::shared_ptr<config::PerkSettings> Perk(std::string id, PerkType type, int value) {
    auto row = std::make_shared<config::PerkSettings>();
    row->id = std::move(id);
    row->perkType = type;
    row->value = value;
    row->weight = 1;
    row->rarity = 1;
    return row;
}

class BonusTest : public ::testing::Test {
  protected:
    BonusTest() {
        engine::Time::SetTimeScale(1);
        ResetPerks();
    }
    ~BonusTest() override {
        loop.Loop().Shutdown();
        engine::Time::SetTimeScale(1);
    }

    // A run's perks service with nothing chosen yet.
    void ResetPerks() {
        auto data = std::make_shared<config::ConfigData>();
        data->perkSettings = {Perk("balls_3", PerkType::MoreBonusBalls, 3),
                              Perk("multiplier_1", PerkType::IncreasePachinkoMultiplier, 1)};
        perks =
            std::make_shared<PerksService>(std::make_shared<config::ConfigService>(data),
                                           qmodules::value_logger::Logger::GetLogger<PerksService>(false));
    }

    // Gravity off and the balls far from everything: only the hits a test delivers happen.
    void MakeWorld(nlohmann::json overrides = nlohmann::json::object()) {
        world.SetGravity({0, 0});
        nlohmann::json fields = {{"spawnYPosition", 4.0f},
                                 {"spawnMinRotation", -60.0f},
                                 {"spawnMaxRotation", 60.0f},
                                 {"spawnDirectionRotationSpeed", 60.0f},
                                 {"spawnDirectionRotationCooldown", 0.5f},
                                 {"initialBallSpeed", 0.0f},
                                 {"spawnButtonCooldown", 0.25f},
                                 {"spawnerInitialBallsAmount", 2},
                                 {"maxBallsAmount", 30},
                                 {"bonusNeededCollisions", 5},
                                 {"bonusCoinsReward", 5},
                                 {"bonusCooldown", 2},
                                 {"bonusCollisionShakeStrenght", 0.1f},
                                 {"bonusCollisionShakeDuration", 0.1f},
                                 {"bonusBreakShakeStrenght", 0.2f},
                                 {"bonusBreakShakeDuration", 0.2f}};
        fields.update(overrides);
        settings.Deserialize(fields);
        auto& scene = loop.GetScene();
        auto balls = scene.CreateObject("Balls");
        auto object = scene.CreateObject("PachinkoBallSpawner");
        spawner = object->AddComponent<PachinkoBallSpawner>();
        spawner->_ballTemplate = std::make_shared<engine::assets::ObjectTemplate>(BuildBall);
        spawner->_ballsParent = balls;
        spawner->Init(settings);
        hud = scene.CreateObject("HudParentObject");
    }

    PachinkoBonusCounter& MakeCounter() {
        auto object = loop.GetScene().CreateObject("PachinkoBonusCounter");
        object->GetTransform().SetPosition({-2, 1, 0});
        counter = object->AddComponent<PachinkoBonusCounter>();
        counter->_collider = object->AddComponent<CircleCollider>(0.3f);
        counter->Init(perks, spawner, nullptr, settings, hud);
        return *counter;
    }

    PachinkoBonusMultiplier& MakeGate(int multiplier) {
        auto object = loop.GetScene().CreateObject("MultiplierGate_x" + std::to_string(multiplier));
        object->GetTransform().SetPosition({2, 0, 0});
        auto trigger = object->AddComponent<BoxCollider>(engine::Vec2{1, 0.2f});
        trigger->SetTrigger(true);
        auto gate = object->AddComponent<PachinkoBonusMultiplier>();
        gate->_collider = trigger;
        gate->_initialMultiplier = multiplier;
        gate->Init(perks, spawner);
        gates.push_back(gate);
        return *gate;
    }

    Handle<Collider> SpawnBall() {
        Handle<Collider> collider;
        EXPECT_TRUE(spawner->TrySpawn(false, {0, -3, 0}, collider));
        return collider;
    }

    void Hit(Handle<Collider> ball) {
        engine::Collision contact;
        contact.other = ball->OwnerHandle();
        contact.otherCollider = ball;
        contact.collider = counter->_collider;
        loop.GetScene().DeliverCollisionEnter(counter->Owner(), contact);
    }

    void Pass(PachinkoBonusMultiplier& gate, Handle<Collider> ball) {
        engine::Collision contact;
        contact.other = ball->OwnerHandle();
        contact.otherCollider = ball;
        contact.collider = gate._collider;
        loop.GetScene().DeliverTriggerEnter(gate.Owner(), contact);
    }

    void RunSeconds(double seconds) { loop.RunFrames(static_cast<int>(seconds * kFramesPerSecond + 0.5)); }

    engine::testkit::TestLoop loop;
    PhysicsWorld world{loop.Loop()};
    GameSettings settings;
    std::shared_ptr<PerksService> perks;
    Handle<PachinkoBallSpawner> spawner;
    Handle<SceneObject> hud;
    Handle<PachinkoBonusCounter> counter;
    std::vector<Handle<PachinkoBonusMultiplier>> gates;
};

TEST_F(BonusTest, Hello) {
    MakeWorld();
    auto& gate = MakeGate(2);
    auto ball = SpawnBall();
    Pass(gate, ball);  // a ball entering an "x2" gate releases one more ball at its position
    EXPECT_EQ(spawner->ActiveBallCount(), 2);

    auto& bonus = MakeCounter();
    for (int i = 0; i < 5; ++i) Hit(ball);  // the fifth hit breaks it
    EXPECT_TRUE(bonus.IsBroken());
    loop.RunUntil([&] { return !bonus.IsBroken(); }, 10 * kFramesPerSecond);
    EXPECT_EQ(spawner->ActiveBallCount(), 2 + 5);  // the burst of BonusCoinsReward balls
}

TEST_F(BonusTest, GateMultipliesABallOncePerPass) {
    MakeWorld();
    auto& gate = MakeGate(2);
    EXPECT_EQ(gate.MultiplierText(), "x2");
    auto ball = SpawnBall();
    Pass(gate, ball);
    EXPECT_EQ(spawner->ActiveBallCount(), 2);
    // The ball and the one it released are ignored by this gate for 1.75 s of game time...
    ASSERT_EQ(gate.NoMultiplicationColliders().size(), 2u);
    Handle<Collider> released = gate.NoMultiplicationColliders()[1].As<Collider>();
    ASSERT_TRUE(released);
    RunSeconds(1.0);
    Pass(gate, ball);
    Pass(gate, released);
    EXPECT_EQ(spawner->ActiveBallCount(), 2);
    // ...but not by another gate.
    auto& other = MakeGate(3);
    Pass(other, ball);
    EXPECT_EQ(spawner->ActiveBallCount(), 4);
    // A time scale of 0 holds the exclusion.
    engine::Time::SetTimeScale(0);
    RunSeconds(2.0);
    Pass(gate, ball);
    EXPECT_EQ(spawner->ActiveBallCount(), 4);
    engine::Time::SetTimeScale(1);
    RunSeconds(1.0);  // past 1.75 s of game time since the first pass
    EXPECT_TRUE(gate.NoMultiplicationColliders().empty());
    Pass(gate, ball);
    EXPECT_EQ(spawner->ActiveBallCount(), 5);
}

TEST_F(BonusTest, TwoBallsCloseTogetherAreBothMultiplied) {
    MakeWorld();
    auto& gate = MakeGate(2);
    auto first = SpawnBall();
    auto second = SpawnBall();
    Pass(gate, first);
    RunSeconds(0.05);
    Pass(gate, second);
    EXPECT_EQ(spawner->ActiveBallCount(), 4);
}

TEST_F(BonusTest, GateMultiplierFollowsThePerkAndTheBallLimit) {
    MakeWorld({{"maxBallsAmount", 3}});
    auto& gate = MakeGate(3);
    perks->PerkSelected("balls_3");  // another perk's update changes nothing
    EXPECT_EQ(gate.CurrentMultiplier(), 3);
    perks->PerkSelected("multiplier_1");
    EXPECT_EQ(gate.CurrentMultiplier(), 4);
    EXPECT_EQ(gate.MultiplierText(), "x4");
    auto ball = SpawnBall();
    Pass(gate, ball);  // three extra balls asked for, two fit under the limit
    EXPECT_EQ(spawner->ActiveBallCount(), 3);
    EXPECT_EQ(gate.NoMultiplicationColliders().size(), 3u);
}

TEST_F(BonusTest, CounterBreaksOnItsLastHit) {
    MakeWorld();
    auto& bonus = MakeCounter();
    EXPECT_EQ(bonus.RewardText(), "5");
    EXPECT_FLOAT_EQ(bonus.FillAmount(), 0);
    auto ball = SpawnBall();
    for (int i = 1; i <= 4; ++i) {
        Hit(ball);
        EXPECT_EQ(bonus.CurrentCollisions(), i);
        EXPECT_FLOAT_EQ(bonus.FillAmount(), static_cast<float>(i) / 5);
        EXPECT_FALSE(bonus.IsBroken());
    }
    EXPECT_TRUE(bonus._collider->Enabled());
    Hit(ball);
    EXPECT_TRUE(bonus.IsBroken());
    EXPECT_EQ(bonus.CurrentCollisions(), 0);
    EXPECT_FLOAT_EQ(bonus.FillAmount(), 0);
    EXPECT_FALSE(bonus._collider->Enabled());
    Hit(ball);  // a contact reported late changes nothing while broken
    EXPECT_EQ(bonus.CurrentCollisions(), 0);
}

TEST_F(BonusTest, BreakFreezesTimeThenReleasesTheBurstAndComesBack) {
    MakeWorld();
    auto& bonus = MakeCounter();
    auto ball = SpawnBall();
    ball->GetComponent<PachinkoBall>()->Launch({1, 0}, 1.0f);
    for (int i = 0; i < 5; ++i) Hit(ball);
    engine::Vec3 before = ball->GetTransform().Position();

    RunSeconds(1.0);  // inside the 1.38 s freeze of real time
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_FALSE(hud->ActiveSelf());
    EXPECT_EQ(ball->GetTransform().Position(), before);  // no ball moves
    EXPECT_EQ(spawner->ActiveBallCount(), 1);

    RunSeconds(0.5);  // the freeze is over and the burst is out
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_TRUE(hud->ActiveSelf());
    EXPECT_EQ(spawner->ActiveBallCount(), 1 + 5);
    EXPECT_TRUE(bonus.IsBroken());

    RunSeconds(2.1);  // BonusCooldown seconds of game time
    EXPECT_FALSE(bonus.IsBroken());
    EXPECT_TRUE(bonus._collider->Enabled());
    EXPECT_EQ(bonus.CurrentCollisions(), 0);
    Hit(ball);
    EXPECT_EQ(bonus.CurrentCollisions(), 1);
}

TEST_F(BonusTest, BurstFollowsThePerkAndTheBallLimit) {
    struct Case {
        const char* name;
        int maxBalls;
        bool perk;
        int expectedActive;
    };
    for (const Case& c : {Case{"settings only", 30, false, 1 + 5}, Case{"with the perk", 30, true, 1 + 8},
                          Case{"capped by the limit", 4, true, 4}}) {
        SCOPED_TRACE(c.name);
        ResetPerks();
        MakeWorld({{"maxBallsAmount", c.maxBalls}});
        auto& bonus = MakeCounter();
        if (c.perk) perks->PerkSelected("balls_3");
        EXPECT_EQ(bonus.RewardText(), c.perk ? "8" : "5");
        auto ball = SpawnBall();
        for (int i = 0; i < 5; ++i) Hit(ball);
        RunSeconds(1.5);
        EXPECT_EQ(spawner->ActiveBallCount(), c.expectedActive);
        RunSeconds(2.1);
        EXPECT_FALSE(bonus.IsBroken());  // refused balls do not hold the counter back
        loop.GetScene().Destroy(&counter->Owner());
        loop.GetScene().Destroy(&spawner->Owner());
        loop.RunFrames(1);
    }
}

TEST_F(BonusTest, CounterDestroyedDuringTheFreezeRestoresTime) {
    MakeWorld();
    MakeCounter();
    auto ball = SpawnBall();
    for (int i = 0; i < 5; ++i) Hit(ball);
    RunSeconds(0.5);
    ASSERT_FLOAT_EQ(engine::Time::TimeScale(), 0);
    loop.GetScene().Destroy(&counter->Owner());
    loop.RunFrames(1);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
    RunSeconds(2.0);
    EXPECT_EQ(spawner->ActiveBallCount(), 1);  // no burst from a counter that is gone
}

}  // namespace
}  // namespace game
