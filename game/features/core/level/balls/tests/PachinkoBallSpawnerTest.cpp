// The ball spawner on small worlds: launches from the arrow and extra balls, the launch cooldown,
// the ball cap, the free ids, the arrow's swing and pause, and balls that fall through pegs and
// walls into a bucket row.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "core/data/GameSettings.h"
#include "core/level/LevelTemplate.h"
#include "core/level/balls/PachinkoBall.h"
#include "core/level/balls/PachinkoBallSpawner.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"
#include "engine/physics/Body.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/TestLoop.h"

namespace game {
namespace {

using engine::Handle;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using namespace engine::physics;

// Has to match the frame length of the test loop, or the angle expected after a single frame would
// be off.
constexpr float kFrame = 1.0f / 60.0f;

// A swing of 60 degrees per second makes one degree per frame, and the cap of 4 lies above the 2
// initial balls so that the pool has room to grow.
nlohmann::json DefaultSettings() {
    return {{"spawnYPosition", 4.0f},
            {"spawnMinRotation", -60.0f},
            {"spawnMaxRotation", 60.0f},
            {"spawnDirectionRotationSpeed", 60.0f},
            {"spawnDirectionRotationCooldown", 0.5f},
            {"initialBallSpeed", 3.0f},
            {"spawnButtonCooldown", 0.25f},
            {"spawnerInitialBallsAmount", 2},
            {"maxBallsAmount", 4}};
}

// Counts the balls that touch or enter its object.
class BallProbe : public engine::Component {
  public:
    // Sets of ids rather than counters, so a ball that touches twice is noted once; a ball
    // relaunched under the same id would also count as one.
    std::set<int> collided, entered;

  protected:
    void OnCollisionEnter(const engine::Collision& c) override { Note(c, collided); }
    void OnTriggerEnter(const engine::Collision& c) override { Note(c, entered); }

  private:
    static void Note(const engine::Collision& c, std::set<int>& into) {
        if (!c.other) return;
        if (auto ball = c.other->GetComponent<PachinkoBall>()) into.insert(ball->BallId());
    }
};

class SpawnerTest : public ::testing::Test {
  protected:
    // The time scale is shared by the whole process, so it is set both before and after a test:
    // one that ends with a scale of 0 would freeze the next.
    SpawnerTest() { engine::Time::SetTimeScale(1); }
    ~SpawnerTest() override { engine::Time::SetTimeScale(1); }

    // Builds a spawner from the default settings with only the given fields replaced. A second
    // call points `spawner` at the new one, which Ball and ExpectPoolConsistent then look at.
    PachinkoBallSpawner& MakeSpawner(nlohmann::json overrides = nlohmann::json::object()) {
        nlohmann::json fields = DefaultSettings();
        fields.update(overrides);
        settings.Deserialize(fields);
        auto balls = loop.GetScene().CreateObject("Balls");
        auto object = loop.GetScene().CreateObject("PachinkoBallSpawner");
        spawner = object->AddComponent<PachinkoBallSpawner>();
        // The template and the parent have to be in place before Init, which creates the initial
        // balls at once.
        spawner->_ballTemplate = std::make_shared<engine::assets::ObjectTemplate>(BuildPachinkoBall);
        spawner->_ballsParent = balls;
        spawner->Init(settings);
        return *spawner;
    }

    PachinkoBall& Ball(int id) { return *spawner->BallPool().at(static_cast<std::size_t>(id)); }
    bool Shown(int id) { return Ball(id).Owner().ActiveSelf(); }

    // Every invariant of the pool, whatever happened before.
    void ExpectPoolConsistent() {
        const auto& pool = spawner->BallPool();
        for (std::size_t i = 0; i < pool.size(); ++i) {
            // A failed ASSERT leaves this helper only, which keeps the lines below from using an
            // empty handle; the calling test goes on.
            ASSERT_TRUE(pool[i]);
            EXPECT_EQ(pool[i]->BallId(), static_cast<int>(i));
            // Shown has to be the exact opposite of free: a hidden ball whose id is taken would be
            // lost, and a shown one whose id is free could be launched again in mid-flight.
            EXPECT_EQ(pool[i]->Owner().ActiveSelf(), spawner->AvailableIds().count(static_cast<int>(i)) == 0)
                << "ball " << i;
        }
        EXPECT_EQ(spawner->ActiveBallCount(),
                  static_cast<int>(pool.size()) - static_cast<int>(spawner->AvailableIds().size()));
    }

    engine::testkit::TestLoop loop;
    PhysicsWorld world{loop.Loop()};
    GameSettings settings;
    Handle<PachinkoBallSpawner> spawner;
};

TEST_F(SpawnerTest, Hello) {
    auto& s = MakeSpawner();
    EXPECT_EQ(s.BallPool().size(), 2u);  // the initial balls, hidden
    EXPECT_EQ(s.ActiveBallCount(), 0);

    Handle<Collider> collider;
    ASSERT_TRUE(s.TrySpawn(true, {}, collider));  // from the arrow: what the launch button does
    ASSERT_TRUE(collider);
    EXPECT_EQ(s.ActiveBallCount(), 1);
    // The lowest free id is handed out first, so the first launch gets ball 0.
    EXPECT_EQ(collider->GetComponent<PachinkoBall>()->BallId(), 0);
    s.HideBall(0);  // what a bucket does
    EXPECT_EQ(s.ActiveBallCount(), 0);
}

TEST_F(SpawnerTest, InitCopiesTheSettingsAndPlacesTheSpawner) {
    auto& s = MakeSpawner();
    EXPECT_EQ(s.GetTransform().Position(), (Vec3{0, 4, 0}));
    EXPECT_EQ(s.MaxBallsAmount(), 4);
    for (const auto& ball : s.BallPool()) EXPECT_FALSE(ball->Owner().ActiveSelf());
    ExpectPoolConsistent();
}

TEST_F(SpawnerTest, ArrowLaunchesAreLimitedByTheCooldownButExtraBallsAreNot) {
    // The cap is raised to 10 so that only the timer can refuse a launch here.
    auto& s = MakeSpawner({{"maxBallsAmount", 10}});
    ASSERT_TRUE(s.TrySpawn(true, {}));
    loop.RunFrames(6);  // 0.1 s of the 0.25 s cooldown
    EXPECT_FALSE(s.TrySpawn(true, {}));
    EXPECT_TRUE(s.TrySpawn(false, {1, 1, 0}));
    EXPECT_TRUE(s.TrySpawn(false, {1, 1, 0}));
    EXPECT_EQ(s.ActiveBallCount(), 3);
    // 16 frames since the launch are about 0.267 s, just over the 0.25 s.
    loop.RunFrames(10);  // past the cooldown
    EXPECT_TRUE(s.TrySpawn(true, {}));
    EXPECT_FALSE(s.TrySpawn(true, {}));  // and it starts again at once
    ExpectPoolConsistent();
}

TEST_F(SpawnerTest, WithTheCapInPlayEveryLaunchIsRefusedUntilABallLands) {
    // A cooldown of 0 leaves the cap as the only reason to refuse a launch.
    auto& s = MakeSpawner({{"spawnButtonCooldown", 0.0f}});
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(s.TrySpawn(false, {0, 0, 0})) << i;
    Handle<Collider> collider;
    EXPECT_FALSE(s.TrySpawn(true, {}, collider));
    EXPECT_FALSE(collider);
    EXPECT_FALSE(s.TrySpawn(false, {0, 0, 0}, collider));
    EXPECT_FALSE(collider);
    EXPECT_EQ(s.BallPool().size(), 4u);  // grew from 2 to the cap, and no further

    s.HideBall(2);
    ASSERT_TRUE(s.TrySpawn(true, {}, collider));
    EXPECT_EQ(collider->GetComponent<PachinkoBall>()->BallId(), 2);  // the freed id serves again
    EXPECT_EQ(s.BallPool().size(), 4u);
    ExpectPoolConsistent();
}

TEST_F(SpawnerTest, PoolEdgeCases) {
    {
        SCOPED_TRACE("more initial balls than the cap");
        // Init creates all 6 balls whatever the cap is; the cap only limits how many are shown and
        // whether the pool may grow.
        auto& s = MakeSpawner({{"spawnerInitialBallsAmount", 6}, {"maxBallsAmount", 3}});
        EXPECT_EQ(s.BallPool().size(), 6u);
        int shown = 0;
        while (s.TrySpawn(false, {0, 0, 0})) ++shown;
        EXPECT_EQ(shown, 3);
        EXPECT_EQ(s.ActiveBallCount(), 3);
        ExpectPoolConsistent();
    }
    // Removes the first spawner and its balls, so that the second part starts on an empty scene;
    // MakeSpawner fills the settings anew.
    loop.GetScene().Clear();
    {
        SCOPED_TRACE("no initial balls");
        auto& s = MakeSpawner({{"spawnerInitialBallsAmount", 0}});
        EXPECT_TRUE(s.BallPool().empty());
        Handle<Collider> collider;
        ASSERT_TRUE(s.TrySpawn(true, {}, collider));
        // The launch created ball 0 itself, since no id was free and the empty pool was below the
        // cap of 4.
        EXPECT_EQ(s.BallPool().size(), 1u);
        EXPECT_EQ(collider->GetComponent<PachinkoBall>()->BallId(), 0);
        s.FillInitialPool();  // only while the pool is empty
        EXPECT_EQ(s.BallPool().size(), 1u);
    }
}

TEST_F(SpawnerTest, HidingIsIdempotentAndBadIdsAreLoggedAndIgnored) {
    auto& s = MakeSpawner();
    ASSERT_TRUE(s.TrySpawn(false, {0, 0, 0}));
    s.HideBall(0);
    s.HideBall(0);  // already hidden: nothing changes
    EXPECT_EQ(s.AvailableIds(), (std::set<int>{0, 1}));

    engine::log::ScopedLogCapture log;
    s.HideBall(-1);
    // With two balls in the pool, 2 is the first id past its end.
    s.SetBallState(2, true);
    EXPECT_TRUE(log.Contains(engine::log::LogType::Warning, "Invalid ball ID: -1"));
    EXPECT_TRUE(log.Contains(engine::log::LogType::Warning, "Invalid ball ID: 2"));
    EXPECT_EQ(s.ActiveBallCount(), 0);
    ExpectPoolConsistent();
}

// A ball's start hook runs at its first show, which is its first launch; a hook that hid the ball
// then would leave it hidden with its id taken, lost for the rest of the run.
TEST_F(SpawnerTest, ABallStaysInPlayAfterItsFirstFramesAndAHiddenOneKeepsItsId) {
    auto& s = MakeSpawner({{"spawnButtonCooldown", 0.0f}});
    ASSERT_TRUE(s.TrySpawn(true, {}));
    // The start hook has its chance to run within these frames, and the ball has to come out of
    // them still shown.
    loop.RunFrames(3);
    EXPECT_TRUE(Shown(0));
    EXPECT_EQ(s.ActiveBallCount(), 1);
    EXPECT_LT(Ball(0).GetTransform().Position().y, 4.0f);  // and it flies

    ASSERT_TRUE(s.TrySpawn(false, {0, 0, 0}));  // ball 1, first launch ...
    s.HideBall(1);                              // ... and into a bucket in the same frame
    loop.RunFrames(3);
    EXPECT_FALSE(Shown(1));
    // Ball 0 is still in play, so 1 is the only free id and the next extra ball has to reuse it.
    EXPECT_EQ(s.AvailableIds(), (std::set<int>{1}));
    ASSERT_TRUE(s.TrySpawn(false, {0, 0, 0}));
    loop.RunFrames(3);
    EXPECT_TRUE(Shown(1));
    ExpectPoolConsistent();
}

TEST_F(SpawnerTest, HidingABallStopsIt) {
    auto& s = MakeSpawner();
    ASSERT_TRUE(s.TrySpawn(true, {}));
    loop.RunFrames(20);
    ASSERT_GT(Ball(0)._rb->Velocity().Length(), 0.5f);
    s.HideBall(0);
    EXPECT_EQ(Ball(0)._rb->Velocity(), (Vec2{0, 0}));
    EXPECT_EQ(Ball(0).LastSoundTime(), 0.0f);
}

TEST_F(SpawnerTest, ArrowLaunchLeavesAlongTheArrowFromThePivot) {
    // At 30 degrees per second the arrow is still well inside its limit of 60 after one second.
    // The tolerance of 0.6 below covers one frame's step of 0.5 degrees.
    auto& s = MakeSpawner({{"spawnDirectionRotationSpeed", 30.0f}});
    loop.RunFrames(60);  // one second: 30 degrees
    const float r = s.CurrentRotation();
    ASSERT_NEAR(r, 30.0f, 0.6f);
    Handle<Collider> collider;
    ASSERT_TRUE(s.TrySpawn(true, {}, collider));
    auto ball = collider->GetComponent<PachinkoBall>();
    EXPECT_EQ(ball->GetTransform().Position(), s.GetTransform().Position());
    Vec2 v = ball->_rb->Velocity();
    // At 30 degrees this is about (1.5, -2.6): a positive angle sends the ball to the right, and
    // the speed stays 3.
    EXPECT_NEAR(v.x, 3 * std::sin(r * engine::kDeg2Rad), 1e-4);
    EXPECT_NEAR(v.y, -3 * std::cos(r * engine::kDeg2Rad), 1e-4);
}

TEST_F(SpawnerTest, ExtraBallsLeaveDownwardFromTheirPointAtTheLaunchSpeed) {
    auto& s = MakeSpawner({{"maxBallsAmount", 40}});
    // The direction is random, so 30 launches check what has to hold for each of them: never
    // upward, and at speed 3. The cap of 40 lets them all be in play at once.
    for (int i = 0; i < 30; ++i) {
        Handle<Collider> collider;
        ASSERT_TRUE(s.TrySpawn(false, {1.5f, -2, 0}, collider));
        auto ball = collider->GetComponent<PachinkoBall>();
        EXPECT_EQ(ball->GetTransform().Position(), (Vec3{1.5f, -2, 0}));
        Vec2 v = ball->_rb->Velocity();
        EXPECT_LE(v.y, 0.0f);
        EXPECT_NEAR(v.Length(), 3.0f, 1e-4);
    }
    EXPECT_EQ(PachinkoBallSpawner::ExtraBallDirection(0, 0), (Vec2{0, 0}));
    EXPECT_EQ(PachinkoBallSpawner::ExtraBallDirection(0.000005f, -0.000005f), (Vec2{0, 0}));
    EXPECT_EQ(PachinkoBallSpawner::ExtraBallDirection(0, -0.5f), (Vec2{0, -1}));
}

TEST_F(SpawnerTest, ArrowSwingsBetweenItsLimits) {
    auto& s = MakeSpawner({{"spawnMinRotation", -30.0f}, {"spawnMaxRotation", 30.0f}});
    float low = 0, high = 0;
    int turns = 0;
    bool wasRight = true;
    for (int i = 0; i < 300; ++i) {
        loop.RunFrames(1);
        low = std::min(low, s.CurrentRotation());
        high = std::max(high, s.CurrentRotation());
        if (s.RotatingRight() != wasRight) ++turns;
        wasRight = s.RotatingRight();
        EXPECT_FLOAT_EQ(s.GetTransform().Rotation(), s.CurrentRotation());
    }
    EXPECT_FLOAT_EQ(high, 30.0f);
    EXPECT_FLOAT_EQ(low, -30.0f);
    EXPECT_EQ(turns, 5);  // 300 degrees of swing: 30 out to the first limit, then 60 between turns

    // At the limit it turns back in the very next frame.
    ASSERT_TRUE(loop.RunUntil([&] { return s.CurrentRotation() == 30.0f; }));
    // The exact comparison with 30 above can succeed because the arrow is set to the limit itself,
    // and the direction flips in that same frame.
    EXPECT_FALSE(s.RotatingRight());
    loop.RunFrames(1);
    EXPECT_NEAR(s.CurrentRotation(), 30.0f - 60.0f * kFrame, 1e-3);
}

TEST_F(SpawnerTest, ArrowPausesAfterALaunchKeepingItsAngleAndDirection) {
    auto& s = MakeSpawner({{"spawnButtonCooldown", 0.0f}});
    // 12 frames bring the arrow to about 12 degrees, so the pause has to hold an angle other than
    // the starting one.
    loop.RunFrames(12);
    ASSERT_TRUE(s.TrySpawn(true, {}));
    const float angle = s.CurrentRotation();
    EXPECT_TRUE(s.IsRotationPaused());
    loop.RunFrames(24);  // 0.4 s of the 0.5 s pause
    EXPECT_EQ(s.CurrentRotation(), angle);
    ASSERT_TRUE(s.TrySpawn(true, {}));  // starts the pause again from its beginning
    // Now 0.8 s after the first launch but only 0.4 s after the second. Had the first pause not
    // been cancelled, it would have ended at 0.5 s and the arrow would be swinging again.
    loop.RunFrames(24);
    EXPECT_EQ(s.CurrentRotation(), angle);
    EXPECT_TRUE(s.IsRotationPaused());
    // 32 frames since the second launch are about 0.533 s, just past the pause.
    loop.RunFrames(8);
    EXPECT_FALSE(s.IsRotationPaused());
    EXPECT_TRUE(s.RotatingRight());
    EXPECT_GT(s.CurrentRotation(), angle);
}

TEST_F(SpawnerTest, TimeScaleZeroHoldsTheArrowThePauseAndTheLaunchTimer) {
    auto& s = MakeSpawner({{"maxBallsAmount", 10}});
    loop.RunFrames(10);
    ASSERT_TRUE(s.TrySpawn(true, {}));
    const float angle = s.CurrentRotation();
    const float timer = s.SpawnTimer();
    engine::Time::SetTimeScale(0);
    // 120 frames would be two seconds at a scale of 1, far beyond both the pause and the launch
    // cooldown.
    loop.RunFrames(120);
    EXPECT_EQ(s.CurrentRotation(), angle);
    EXPECT_TRUE(s.IsRotationPaused());
    EXPECT_EQ(s.SpawnTimer(), timer);
    EXPECT_FALSE(s.TrySpawn(true, {}));
    engine::Time::SetTimeScale(1);
    loop.RunFrames(40);
    EXPECT_FALSE(s.IsRotationPaused());
    EXPECT_NE(s.CurrentRotation(), angle);

    // A swinging arrow holds too.
    engine::Time::SetTimeScale(0);
    // No pause is running here, so the time step of zero alone has to hold the arrow.
    const float swinging = s.CurrentRotation();
    loop.RunFrames(30);
    EXPECT_EQ(s.CurrentRotation(), swinging);
}

// A narrow board: two walls, three rows of pegs and a floor under a row of three bucket triggers.
TEST_F(SpawnerTest, BallsFallBounceOffPegsAndWallsAndReachTheBucketRow) {
    // A cap of 12 leaves room for the ten balls launched below, and without a cooldown the timer
    // refuses none of the arrow launches.
    auto& s = MakeSpawner({{"maxBallsAmount", 12}, {"spawnButtonCooldown", 0.0f}});
    auto& scene = loop.GetScene();
    PhysicsMaterial bouncy{0.1f, 0.5f};
    auto walls = scene.CreateObject("Walls");
    walls->AddComponent<EdgeCollider>(std::vector<Vec2>{{-1.5f, -3}, {-1.5f, 5}})->SetMaterial(bouncy);
    walls->AddComponent<EdgeCollider>(std::vector<Vec2>{{1.5f, -3}, {1.5f, 5}})->SetMaterial(bouncy);
    auto wallProbe = walls->AddComponent<BallProbe>();
    std::vector<Handle<BallProbe>> pegs;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 5; ++col) {
            auto peg = scene.CreateObject("Peg");
            // Odd rows are shifted by 0.3, half the peg spacing of 0.6, so their pegs stand below
            // the gaps of the row above: row 0 starts at x = -1.2, row 1 at -0.9.
            peg->GetTransform().SetPosition(
                {-1.2f + 0.6f * col + (row % 2 ? 0.3f : 0.0f), 2.5f - 0.8f * row});
            peg->AddComponent<CircleCollider>(0.08f)->SetMaterial(bouncy);
            pegs.push_back(peg->AddComponent<BallProbe>());
        }
    }
    auto floor = scene.CreateObject("Floor");
    floor->AddComponent<EdgeCollider>(std::vector<Vec2>{{-1.5f, -3}, {1.5f, -3}});
    std::vector<Handle<BallProbe>> buckets;
    for (int i = 0; i < 3; ++i) {
        auto bucket = scene.CreateObject("Bucket");
        // Boxes 1 wide at x = -1, 0 and 1 cover the board from wall to wall without a gap, so a
        // ball cannot reach the floor between two of them. Being 0.6 high around y = -2.7, they
        // reach from the floor at -3 up to -2.4.
        bucket->GetTransform().SetPosition({-1.0f + i * 1.0f, -2.7f});
        bucket->AddComponent<BoxCollider>(Vec2{1.0f, 0.6f})->SetTrigger(true);
        buckets.push_back(bucket->AddComponent<BallProbe>());
    }

    // Ten balls: from the arrow at different angles, and a few extra balls from mid-board.
    for (int i = 0; i < 7; ++i) {
        // The first ball leaves at about 37 degrees and each later one after some 7 more degrees
        // of swing, since 0.5 s of the 37 frames is spent in the pause.
        loop.RunFrames(37);  // past the arrow's pause: it swings on
        ASSERT_TRUE(s.TrySpawn(true, {}));
    }
    // These start at x = -0.4, 0 and 0.4. With the seven from the arrow they take the ids 0 to 9,
    // each once, because these buckets only take note of balls and do not hide them.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.TrySpawn(false, {0.4f * (i - 1), 1.0f, 0}));

    std::set<int> arrived;
    EXPECT_TRUE(loop.RunUntil(
        [&] {
            // Collected afresh from the probes on each check; merging the ids counts a ball that
            // enters two buckets once.
            arrived.clear();
            for (auto& b : buckets) arrived.insert(b->entered.begin(), b->entered.end());
            return arrived.size() == 10u;
        },
        60 * 8))
        << arrived.size() << " of 10 balls reached the buckets";

    std::set<int> hitPegs;
    for (auto& p : pegs) hitPegs.insert(p->collided.begin(), p->collided.end());
    // The extra balls leave in random directions, so the paths differ from run to run and the
    // bound is loose: 6 of the 10 balls must have met a peg.
    EXPECT_GE(hitPegs.size(), 6u);
    EXPECT_FALSE(wallProbe->collided.empty());
    loop.RunFrames(120);
    for (int id = 0; id < 10; ++id) {
        // The buckets' upper edge lies at -2.7 + 0.3 = -2.4.
        EXPECT_LT(Ball(id).GetTransform().Position().y, -2.4f) << "ball " << id << " rests in a bucket";
    }
}

}  // namespace
}  // namespace game
