// The world by ids: stale ids, layers, shape validation, stepping without components.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "PhysicsTestSupport.h"

using namespace physics_test;

namespace {

class PhysicsWorldTest : public ::testing::Test, public PhysicsFixture {};

// Sets no limits itself: a bad radius or layer passes through and is refused by CreateCollider,
// which the tests below rely on.
ColliderDef Circle(float radius, int layer = 0) {
    ColliderDef def;
    def.shape = ShapeDef::Circle(radius);
    def.layer = layer;
    return def;
}

}  // namespace

TEST_F(PhysicsWorldTest, Hello) {
    BodyDef def;
    def.position = {0, 10};
    BodyId ball = world.CreateBody(def);
    world.CreateCollider(ball, Circle(0.2f));
    EXPECT_EQ(world.Gravity(), (Vec2{0, -9.81f}));
    Steps(50);  // one second
    // 50 steps fall 5.003, so the ball is near 4.997. The bound leaves some room, as the exact
    // path is not the point here.
    EXPECT_LT(world.GetPosition(ball).y, 5.1f);
    world.DestroyBody(ball);
    EXPECT_FALSE(world.IsValid(ball));
}

TEST_F(PhysicsWorldTest, StepCountCountsTheStepsSimulated) {
    EXPECT_EQ(world.StepCount(), 0u);
    Steps(3);
    EXPECT_EQ(world.StepCount(), 3u);
    // Called directly, since the loop always passes a full step. A step of zero length must not
    // count.
    world.OnFixedStep(0);  // no time, no step
    EXPECT_EQ(world.StepCount(), 3u);
}

// An id is a slot index plus a generation. Destroying a body ends that generation, so an old id
// can be told from the slot's next owner.
TEST_F(PhysicsWorldTest, StaleBodyIdsAreDetectedAndNeverRevived) {
    BodyId first = world.CreateBody({});
    ColliderId shape = world.CreateCollider(first, Circle(0.5f));
    world.DestroyBody(first);

    EXPECT_FALSE(world.IsValid(first));
    EXPECT_FALSE(world.IsValid(shape));  // went with its body
    // Reads, writes and a second destroy all throw on a stale id, so a mistake surfaces at the
    // call instead of acting on another body.
    EXPECT_THROW(world.GetPosition(first), std::invalid_argument);
    EXPECT_THROW(world.SetVelocity(first, {1, 0}), std::invalid_argument);
    EXPECT_THROW(world.DestroyBody(first), std::invalid_argument);
    EXPECT_THROW(world.CreateCollider(first, Circle(0.5f)), std::invalid_argument);
    EXPECT_THROW(world.DestroyCollider(shape), std::invalid_argument);

    BodyId second = world.CreateBody({});  // reuses the slot under a new generation
    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(second, first);
    EXPECT_TRUE(world.IsValid(second));
    EXPECT_FALSE(world.IsValid(first));
    // A default-made id names no body, so it can stand for none.
    EXPECT_FALSE(world.IsValid(BodyId{}));
    EXPECT_EQ(world.BodyCount(), 1u);
}

TEST_F(PhysicsWorldTest, IdsOfAnotherWorldAreRefused) {
    BodyId mine = world.CreateBody({});
    testkit::TestLoop otherLoop{kStep};
    // Two worlds are alive at once, one per loop. An id from the first must not be accepted by the
    // second, and Find must return the world that belongs to the scene it is given.
    PhysicsWorld other{otherLoop.Loop()};
    EXPECT_FALSE(other.IsValid(mine));
    EXPECT_THROW(other.GetVelocity(mine), std::invalid_argument);
    EXPECT_EQ(PhysicsWorld::Find(otherLoop.GetScene()), &other);
    EXPECT_EQ(PhysicsWorld::Find(scene()), &world);
}

TEST_F(PhysicsWorldTest, LayerMatrixIsSymmetricAndChecked) {
    EXPECT_TRUE(world.GetLayerCollision(3, 7));
    world.SetLayerCollision(3, 7, false);
    EXPECT_FALSE(world.GetLayerCollision(7, 3));
    // Bit n of a layer's mask stands for layer n. Pairs start out allowed, so clearing 7 leaves
    // all other bits set.
    EXPECT_EQ(world.LayerMask(3), ~(1u << 7));
    world.SetLayerMask(5, 1u << 5);  // layer 5 only meets itself
    EXPECT_TRUE(world.GetLayerCollision(5, 5));
    // Only layer 5's mask was written, yet the pair is off when asked from layer 0: setting a mask
    // also updates the other layers' side.
    EXPECT_FALSE(world.GetLayerCollision(0, 5));
    EXPECT_THROW(world.SetLayerCollision(-1, 0, true), std::out_of_range);
    // Layers run from 0 to 31, one bit each in a 32-bit mask, so 32 is the first index out of
    // range.
    EXPECT_THROW(world.GetLayerCollision(0, 32), std::out_of_range);
    BodyId body = world.CreateBody({});
    EXPECT_THROW(world.CreateCollider(body, Circle(0.5f, 40)), std::out_of_range);
    // The refused collider must leave nothing behind, not even a count.
    EXPECT_EQ(world.ColliderCount(), 0u);
}

TEST_F(PhysicsWorldTest, BadShapesAreRefusedAndLeaveTheWorldUntouched) {
    BodyId body = world.CreateBody({});
    struct Case {
        const char* name;
        ShapeDef shape;
    };
    // Covers sizes, point counts, degenerate geometry and values that are not finite. The welded
    // triangle has three distinct points, but at 0.001 apart they are too close to form a usable
    // shape.
    const Case cases[] = {
        {"zero radius", ShapeDef::Circle(0)},
        {"negative radius", ShapeDef::Circle(-1)},
        {"two points", ShapeDef::Polygon({{0, 0}, {1, 0}})},
        {"nine points",
         ShapeDef::Polygon(
             {{0, 0}, {1, 0}, {2, 1}, {2, 2}, {1, 3}, {0, 3}, {-1, 2}, {-1, 1}, {-0.5f, 0.2f}})},
        {"collinear", ShapeDef::Polygon({{0, 0}, {1, 0}, {2, 0}})},
        {"welded", ShapeDef::Polygon({{0, 0}, {0.001f, 0}, {0, 0.001f}})},
        {"one edge point", ShapeDef::Edges({{0, 0}})},
        {"edge of no length", ShapeDef::Edges({{1, 1}, {1, 1}})},
        {"not finite", ShapeDef::Edges({{0, 0}, {std::numeric_limits<float>::infinity(), 0}})},
    };
    for (const Case& c : cases) {
        ColliderDef def;
        def.shape = c.shape;
        EXPECT_THROW(world.CreateCollider(body, def), std::invalid_argument) << c.name;
    }
    ColliderDef badMaterial = Circle(1);
    // The shape is valid here, so the refusal can come only from the material.
    badMaterial.material.bounciness = -0.5f;
    EXPECT_THROW(world.CreateCollider(body, badMaterial), std::invalid_argument);
    EXPECT_EQ(world.ColliderCount(), 0u);

    ColliderDef concave;  // the hull of the points is used
    // The point (0, 0) dents the right side of a square. The hull drops it and keeps the four
    // corners, so the points are accepted although their outline is concave.
    concave.shape = ShapeDef::Polygon({{-1, -1}, {1, -1}, {0, 0}, {1, 1}, {-1, 1}});
    EXPECT_TRUE(world.IsValid(world.CreateCollider(body, concave)));
}

TEST_F(PhysicsWorldTest, BodyPropertiesRoundTrip) {
    BodyDef def;
    def.type = BodyType::Kinematic;
    def.position = {1, 2};
    def.rotation = 30;
    BodyId id = world.CreateBody(def);
    EXPECT_EQ(world.GetBodyType(id), BodyType::Kinematic);
    EXPECT_NEAR(world.GetRotation(id), 30, 1e-4);
    world.SetVelocity(id, {1, 0});
    world.SetAngularVelocity(id, 90);
    Steps(50);
    // One second at speed 1 takes x from 1 to 2, and 90 degrees per second takes the rotation from
    // 30 to 120.
    EXPECT_NEAR(world.GetPosition(id).x, 2, 1e-4);  // kinematic: ignores gravity
    EXPECT_NEAR(world.GetRotation(id), 120, 1e-3);
    // The type changes on the live body, and its id stays valid for the calls that follow.
    world.SetBodyType(id, BodyType::Dynamic);
    world.SetGravityScale(id, 0);
    world.SetBullet(id, true);
    EXPECT_TRUE(world.IsBullet(id));
    EXPECT_EQ(world.GetGravityScale(id), 0);
    EXPECT_EQ(EnumName(BodyType::Dynamic), "Dynamic");
}

TEST_F(PhysicsWorldTest, ShutdownOfTheLoopDetachesTheWorld) {
    auto ball = MakeBall({0, 0});
    loop.Loop().Shutdown();  // destroys the scene's objects, then the systems stop
    // The ball's component gave its body back as its object was destroyed. The world object itself
    // lives on in the fixture, but the scene no longer finds it.
    EXPECT_EQ(world.BodyCount(), 0u);
    EXPECT_EQ(PhysicsWorld::Find(scene()), nullptr);
}
