// Bodies and colliders as components on scene objects, stepped by the frame loop.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "engine/log/DebugLog.h"
#include "engine/physics/PolygonCollider.h"

using namespace physics_test;

namespace {

class PhysicsComponentsTest : public ::testing::Test, public PhysicsFixture {
  protected:
    // The time scale is global, not a member, so a test that set it to 0 and stopped at a failed
    // ASSERT would freeze whatever runs next. Restoring it here covers tests outside this fixture
    // too.
    void TearDown() override { Time::SetTimeScale(1); }
};

// Position after n semi-implicit Euler steps of free fall from rest.
float FallAfter(int n) {
    // Each step adds g*h to the speed before moving, so step k moves g*h*h*k, and summing k from 1
    // to n gives n(n+1)/2 of those. For n = 50 that is 9.81 * 0.0004 * 1275 = 5.003, while the
    // continuous formula gives 4.905; the gap is far wider than the tolerance of the test that
    // uses this.
    return 9.81f * PhysicsFixture::kStep * PhysicsFixture::kStep * static_cast<float>(n * (n + 1)) / 2;
}

}  // namespace

TEST_F(PhysicsComponentsTest, Hello) {
    // A bouncy ball on layer 1 above a static peg; the ball writes its pose to its transform and both
    // objects hear of the contact after the step.
    Ball ball = MakeBall({0, 3}, 0.2f, PhysicsMaterial{0.2f, 0.8f}, /*layer*/ 1);
    Peg peg = MakePeg({0, 0}, 0.3f);
    world.SetLayerCollision(1, 0, true);
    // RunUntil gives up after 100 frames, and the ASSERT ends the test then, since the lines below
    // index the first recorded collision.
    ASSERT_TRUE(loop.RunUntil([&] { return !ball.log->collisions.empty(); }, 100));
    EXPECT_EQ(peg.log->collisions.size(), 1u);
    EXPECT_EQ(peg.log->collisions[0].other, ball.object);
    EXPECT_GT(ball.body->Velocity().y, 0);  // bounced
    EXPECT_EQ(ball.object->GetTransform().Position().xy(), ball.body->Position());
}

TEST_F(PhysicsComponentsTest, ABallFallsUnderGravity) {
    Ball ball = MakeBall({0, 10});
    Steps(50);
    // 50 steps are one second, so the ball should be at 10 - 5.003 = 4.997. The transform is read
    // rather than the body, which also proves that the pose was written back.
    EXPECT_NEAR(ball.object->GetTransform().Position().y, 10 - FallAfter(50), 1e-3);
    EXPECT_NEAR(ball.body->Velocity().y, -9.81f, 1e-3);
    EXPECT_EQ(ball.object->GetTransform().Position().x, 0);
}

TEST_F(PhysicsComponentsTest, GravityAndGravityScaleAreAdjustable) {
    Ball floating = MakeBall({0, 10});
    floating.body->SetGravityScale(0);
    Ball sideways = MakeBall({5, 10});
    // Gravity is replaced, not added to, so the sideways ball has no downward pull left and its y
    // must stay exactly 10. Its x grows to about 5 + 2 * 0.0004 * 55 = 5.044 in ten steps, while
    // the ball with gravity scale 0 ignores the new direction as well.
    world.SetGravity({2, 0});
    Steps(10);
    EXPECT_EQ(floating.body->Position(), (Vec2{0, 10}));
    EXPECT_GT(sideways.body->Position().x, 5);
    EXPECT_EQ(sideways.body->Position().y, 10);
}

TEST_F(PhysicsComponentsTest, ABallBouncesOffAPegWithItsMaterialsBounciness) {
    // The peg keeps its default material throughout, so the ball's own bounciness is what must
    // show in the rebound.
    for (float bounciness : {0.0f, 0.5f, 0.9f}) {
        Ball ball = MakeBall({0, 3}, 0.2f, PhysicsMaterial{0.4f, bounciness});
        Peg peg = MakePeg({0, 0}, 0.3f);
        float impactSpeed = 0;
        // The speed has to be taken from the contact, because the body already carries its rebound
        // velocity once RunUntil returns. The ball's velocity minus the resting peg's is negative
        // in y on the way down, hence the sign change.
        ball.log->onCollision = [&](const Collision& c) { impactSpeed = -c.relativeVelocity.y; };
        ASSERT_TRUE(loop.RunUntil([&] { return !ball.log->collisions.empty(); }, 100)) << bounciness;
        float after = ball.body->Velocity().y;
        // The centres start 3 apart and touch at 0.2 + 0.3 = 0.5, a fall of 2.5. That takes about
        // 36 steps, and 36 * 0.02 * 9.81 is a speed near 7.
        EXPECT_GT(impactSpeed, 6.0f);
        EXPECT_NEAR(after / impactSpeed, bounciness, 0.06f) << bounciness;

        // The contact seen from either side: the normal points toward the receiver, the relative
        // velocity is the receiver's minus the other's, the point lies between the two.
        const Collision& fromBall = ball.log->collisions[0];
        const Collision& fromPeg = peg.log->collisions[0];
        EXPECT_NEAR(fromBall.normal.y, 1, 1e-3);
        EXPECT_NEAR(fromPeg.normal.y, -1, 1e-3);
        EXPECT_NEAR(fromPeg.relativeVelocity.y, impactSpeed, 1e-3);
        // The top of the peg is at its radius, 0.3, where the two circles meet.
        EXPECT_NEAR(fromBall.point.y, 0.3f, 0.1f);
        EXPECT_EQ(fromBall.otherCollider, Handle<Component>(peg.collider));
        EXPECT_EQ(fromBall.collider, Handle<Component>(ball.collider));
        EXPECT_EQ(fromBall.other, peg.object);
        EXPECT_EQ(fromPeg.otherCollider, Handle<Component>(ball.collider));
        EXPECT_EQ(fromPeg.collider, Handle<Component>(peg.collider));
        EXPECT_EQ(fromPeg.other, ball.object);
        // Both objects go before the next round, which puts a new pair in the same places. The
        // ball's handler also refers to impactSpeed, which ends with this round.
        scene().Destroy(ball.object);
        scene().Destroy(peg.object);
        Steps(1);
    }
}

TEST_F(PhysicsComponentsTest, ATriggerReportsEnterAndExitOnceEach) {
    Ball ball = MakeBall({0, 3});
    auto gate = scene().CreateObject("gate");
    auto box = gate->AddComponent<BoxCollider>(Vec2{2, 0.5f});
    box->SetTrigger(true);
    auto gateLog = gate->AddComponent<ContactLog>();
    // In 60 steps the ball falls 0.003924 * 1830 = 7.18, from 3 to about -4.18. It is then well
    // clear of the gate, so the exit must have been reported as well as the enter.
    Steps(60);
    ASSERT_LT(ball.body->Position().y, -2);
    EXPECT_EQ(gateLog->triggerEnters.size(), 1u);
    EXPECT_EQ(gateLog->triggerExits.size(), 1u);
    EXPECT_EQ(ball.log->triggerEnters.size(), 1u);
    EXPECT_EQ(ball.log->triggerExits.size(), 1u);
    EXPECT_TRUE(ball.log->collisions.empty());
    EXPECT_EQ(gateLog->triggerEnters[0].other, ball.object);
    EXPECT_NEAR(ball.body->Velocity().y, -9.81f * 60 * kStep, 1e-3);  // not slowed by the trigger
}

// Contacts are delivered once stepping is over, which is what lets a handler hide, destroy or
// create objects. The heardDuringStep flags stay set once raised, so one early callback in any
// frame of the run would fail the test.
TEST_F(PhysicsComponentsTest, ContactsReachBothSidesAfterTheStep) {
    Ball ball = MakeBall({0, 1});
    Peg peg = MakePeg({0, 0});
    // A handler may change the world: the peg hides the ball it was hit by.
    peg.log->onCollision = [&](const Collision& c) { c.other->SetActive(false); };
    ASSERT_TRUE(loop.RunUntil([&] { return !peg.log->collisions.empty(); }, 50));
    EXPECT_FALSE(peg.log->heardDuringStep);
    EXPECT_FALSE(ball.log->heardDuringStep);
    // Hiding took effect from inside the handler: the body has left the simulation although its
    // object still exists.
    EXPECT_FALSE(ball.body->IsSimulated());
}

TEST_F(PhysicsComponentsTest, ContactsAreSkippedForAnObjectGoneMeanwhile) {
    // Two balls hit two pegs in the same step; the first peg to hear of it takes the other ball
    // away, which then hears nothing, while its peg still does.
    enum class Away { Hidden, Destroyed, ColliderOff, BodyOff };
    // The four rounds are four ways for a receiver to drop out between the step and the delivery
    // of its contact. All must silence the ball without silencing the peg it hit.
    for (Away away : {Away::Hidden, Away::Destroyed, Away::ColliderOff, Away::BodyOff}) {
        Ball left = MakeBall({-2, 1});
        Ball right = MakeBall({2, 1});
        Peg leftPeg = MakePeg({-2, 0});
        Peg rightPeg = MakePeg({2, 0});
        bool done = false;
        // Both pegs get a handler aimed at the opposite ball, so the test does not depend on which
        // pair is delivered first. The ball's handles are copied into the handler, while done and
        // away are shared by reference.
        auto takeOther = [&](Ball& other) {
            return [&, other](const Collision&) {
                // The second peg to hear must leave the remaining ball alone, or both balls could
                // be taken away.
                if (done) return;
                done = true;
                switch (away) {
                    case Away::Hidden:
                        other.object->SetActive(false);
                        break;
                    case Away::Destroyed:
                        scene().Destroy(other.object);
                        break;
                    case Away::ColliderOff:
                        other.collider->SetEnabled(false);
                        break;
                    case Away::BodyOff:
                        other.body->SetEnabled(false);
                        break;
                }
            };
        };
        leftPeg.log->onCollision = takeOther(right);
        rightPeg.log->onCollision = takeOther(left);
        int ballsHeard = 0;  // a destroyed ball's log goes with it
        left.log->onCollision = right.log->onCollision = [&](const Collision&) { ++ballsHeard; };
        ASSERT_TRUE(loop.RunUntil([&] { return done; }, 50));
        // One further step gives a late or repeated delivery the chance to show up in the counts.
        Steps(1);
        // One ball heard its contact and the one taken away did not. Both pegs still have one
        // entry each, because a contact is dropped per receiver and not for the pair.
        EXPECT_EQ(ballsHeard, 1) << static_cast<int>(away);
        EXPECT_EQ(leftPeg.log->collisions.size(), 1u) << static_cast<int>(away);
        EXPECT_EQ(rightPeg.log->collisions.size(), 1u) << static_cast<int>(away);
        // In the Destroyed round one of these balls was already destroyed by the handler, so its
        // handle is passed a second time here.
        for (auto* o : {&left.object, &right.object, &leftPeg.object, &rightPeg.object}) scene().Destroy(*o);
        Steps(1);
    }
}

TEST_F(PhysicsComponentsTest, TheCollisionMatrixFiltersLayers) {
    // Both balls are on layer 1 and the pegs differ in layer, 2 against 3. The second pair is the
    // control: it still collides, so the filter must have acted on the pair of layers and not on
    // layer 1 as a whole.
    world.SetLayerCollision(1, 2, false);
    Ball ghost = MakeBall({-2, 1}, 0.2f, {}, /*layer*/ 1);
    Peg ghostPeg = MakePeg({-2, 0}, 0.3f, {}, /*layer*/ 2);
    Ball solid = MakeBall({2, 1}, 0.2f, {}, /*layer*/ 1);
    Peg solidPeg = MakePeg({2, 0}, 0.3f, {}, /*layer*/ 3);
    // Unhindered, 40 steps drop a ball 0.003924 * 820 = 3.22, from 1 to about -2.22, which is
    // below the -1 checked for the ghost.
    Steps(40);
    EXPECT_TRUE(ghost.log->collisions.empty());
    EXPECT_TRUE(ghostPeg.log->collisions.empty());
    EXPECT_LT(ghost.body->Position().y, -1);  // fell through
    EXPECT_EQ(solid.log->collisions.size(), 1u);
    EXPECT_GT(solid.body->Position().y, 0);
}

TEST_F(PhysicsComponentsTest, ChangingTheMatrixRefiltersExistingContacts) {
    Ball ball = MakeBall({0, 0.5f}, 0.2f, {}, /*layer*/ 4);
    // MakeFloor sets no layer, so the floor is on layer 0, the other half of the pair switched off
    // below.
    auto floor = MakeFloor(0);
    Steps(40);
    ASSERT_NEAR(ball.body->Position().y, 0.2f, 0.02f);  // resting on the floor
    // The ball and floor are already touching. A matrix consulted just for new pairs would leave
    // the ball resting here, so the change has to reach the live contact.
    world.SetLayerCollision(4, 0, false);
    // 20 steps of free fall cover 0.003924 * 210 = 0.82, which takes the ball from 0.2 to about
    // -0.62.
    Steps(20);
    EXPECT_LT(ball.body->Position().y, -0.5f);
}

TEST_F(PhysicsComponentsTest, TimeScaleZeroHoldsTheWorld) {
    Ball ball = MakeBall({0, 1});
    Peg peg = MakePeg({0, 0});
    Steps(3);
    Vec2 held = ball.body->Position();
    Vec2 velocity = ball.body->Velocity();
    Time::SetTimeScale(0);
    // Frames still run at scale 0, but no scaled time builds up and so no fixed step is due.
    // Position and velocity are therefore compared exactly, without a tolerance.
    Steps(100);
    EXPECT_EQ(ball.body->Position(), held);
    EXPECT_EQ(ball.body->Velocity(), velocity);
    EXPECT_TRUE(peg.log->collisions.empty());
    Time::SetTimeScale(1);
    // The fall of 0.5 to the peg needs about 16 steps and 3 were done before the hold, so contact
    // comes some 13 steps after time resumes.
    Steps(30);
    EXPECT_EQ(peg.log->collisions.size(), 1u);
}

TEST_F(PhysicsComponentsTest, AnInactiveObjectsBodyHoldsAndResumesWhenShown) {
    auto parent = scene().CreateObject("balls");
    Ball ball = MakeBall({0, 10}, 0.2f, {}, 0, parent.Get());
    Steps(10);
    Vec2 held = ball.body->Position();
    Vec2 velocity = ball.body->Velocity();
    parent->SetActive(false);  // inactive in the hierarchy, through its parent
    EXPECT_FALSE(ball.body->IsSimulated());
    Steps(20);
    // The 20 hidden frames must leave no trace: the pose stays put, and the time missed is not
    // made up later.
    EXPECT_EQ(ball.body->Position(), held);
    EXPECT_EQ(ball.object->GetTransform().Position().xy(), held);
    parent->SetActive(true);
    EXPECT_TRUE(ball.body->IsSimulated());
    Steps(1);
    // The body resumes with the speed it had when hidden, plus one step of gravity. After ten
    // steps that was -1.962, so it should now be about -2.158.
    EXPECT_NEAR(ball.body->Velocity().y, velocity.y - 9.81f * kStep, 1e-4);
    EXPECT_LT(ball.body->Position().y, held.y);
}

TEST_F(PhysicsComponentsTest, AHiddenBallPlacedAndLaunchedStartsThere) {
    // The spawner's way: hide, place the object, show, then set the launch velocity.
    Ball ball = MakeBall({0, 0});
    ball.object->SetActive(false);
    ball.body->SetVelocity({0, 0});
    ball.object->GetTransform().SetPosition({3, 4});
    ball.object->SetActive(true);
    ball.body->SetVelocity({1, 0});
    // Read before any step: showing the object must take the new transform position at once, or
    // the launch would start from the old place.
    EXPECT_EQ(ball.body->Position(), (Vec2{3, 4}));
    Steps(1);
    // One step at speed 1 moves the ball 0.02. Just x is checked, because gravity has already
    // pulled y down a little in that step.
    EXPECT_NEAR(ball.body->Position().x, 3 + kStep, 1e-5);
}

TEST_F(PhysicsComponentsTest, AColliderSwitchedOffStopsColliding) {
    Ball ball = MakeBall({0, 0.5f});
    auto floor = MakeFloor(0);
    auto floorCollider = floor->GetComponent<EdgeCollider>();
    // The gap of 0.3 closes in about 12 steps, and the rest let the ball settle, so that a single
    // contact is on record before the switch.
    Steps(30);
    ASSERT_EQ(ball.log->collisions.size(), 1u);
    ASSERT_NEAR(ball.body->Position().y, 0.2f, 0.02f);

    floorCollider->SetEnabled(false);
    // Switching the component off detaches its shape at once, without waiting for a step, and
    // leaves the object itself active.
    EXPECT_FALSE(floorCollider->IsAttached());
    EXPECT_TRUE(floor->ActiveSelf());
    // 15 steps fall 0.003924 * 120 = 0.47, enough to carry the centre from 0.2 to about -0.27.
    Steps(15);
    EXPECT_LT(ball.body->Position().y, 0);  // falling through

    floorCollider->SetEnabled(true);
    // The ball is below the floor by now and has to be put back above it. Its next landing is a
    // new contact, which brings the count to 2.
    ball.body->Teleport({0, 1});
    Steps(40);
    EXPECT_EQ(ball.log->collisions.size(), 2u);
    EXPECT_NEAR(ball.body->Position().y, 0.2f, 0.02f);
}

TEST_F(PhysicsComponentsTest, HidingABallInsideATriggerTellsTheTriggerItLeft) {
    Ball ball = MakeBall({0, 2});
    auto bucket = scene().CreateObject("bucket");
    auto box = bucket->AddComponent<BoxCollider>(Vec2{2, 2});
    box->SetTrigger(true);
    auto bucketLog = bucket->AddComponent<ContactLog>();
    // Hiding takes the ball's shape out while it overlaps the trigger, so it never leaves by
    // moving. The trigger must still get its exit, or a count of what is inside would stay too
    // high.
    bucketLog->onTriggerEnter = [](const Collision& c) { c.other->SetActive(false); };
    Steps(40);
    EXPECT_EQ(bucketLog->triggerEnters.size(), 1u);
    EXPECT_EQ(bucketLog->triggerExits.size(), 1u);
    // The exit names the ball although it is hidden, since hiding does not destroy the object
    // behind the handle.
    EXPECT_EQ(bucketLog->triggerExits[0].other, ball.object);
    EXPECT_EQ(ball.log->triggerExits.size(), 0u);  // hidden: hears nothing
}

TEST_F(PhysicsComponentsTest, StaticAndKinematicBodiesFollowTheirTransform) {
    auto mover = scene().CreateObject("mover");  // swings a board element, as game code does
    Peg peg = MakePeg({1, 0}, 0.3f, {}, 0, mover.Get());
    auto paddle = scene().CreateObject("paddle");
    auto paddleBody = paddle->AddComponent<Body>(BodyType::Kinematic);
    paddle->AddComponent<BoxCollider>(Vec2{1, 0.2f});
    // A first step puts the bodies at their starting poses, so the moves below have to be noticed
    // as changes.
    Steps(1);
    mover->GetTransform().SetPosition({2, 0});
    mover->GetTransform().SetRotation(90);
    paddle->GetTransform().SetPosition({0, -3});
    Steps(1);
    // The peg has no Body component, so its static body is reached through the collider. Its local
    // (1, 0) turns by 90 degrees into (0, 1), and with the mover at (2, 0) that makes (2, 1) in
    // the world.
    BodyId pegBody = world.GetColliderBody(peg.collider->Id());
    EXPECT_NEAR(world.GetPosition(pegBody).x, 2, 1e-5);
    EXPECT_NEAR(world.GetPosition(pegBody).y, 1, 1e-5);
    EXPECT_NEAR(paddleBody->Position().y, -3, 1e-5);

    paddleBody->SetVelocity({1, 0});  // a kinematic body with a velocity moves its transform
    Steps(50);
    // 50 steps at speed 1 are one second and one unit. Here the body drives the transform, the
    // reverse of the placement above.
    EXPECT_NEAR(paddle->GetTransform().Position().x, 1, 1e-4);
}

// A step recomposes only the static placements that may have moved; every kind of change up the
// parents, after any number of still steps, still reaches the body.
TEST_F(PhysicsComponentsTest, StaticBodiesFollowEveryChangeUpTheirParentsAfterStandingStill) {
    auto grand = scene().CreateObject("grand");
    auto parent = scene().CreateObject("parent", grand);
    auto other = scene().CreateObject("other");
    other->GetTransform().SetPosition({0, 10});
    Peg first = MakePeg({1, 0}, 0.3f, {}, 0, parent.Get());
    Peg second = MakePeg({2, 0}, 0.3f, {}, 0, parent.Get());  // a sibling shares the parents' check
    auto pose = [&](const Peg& peg) { return world.GetPosition(world.GetColliderBody(peg.collider->Id())); };
    struct Case {
        const char* change;
        std::function<void()> apply;
        Vec2 first, second;
    };
    const std::vector<Case> cases = {
        {"grandparent moved",
         [&] {
             grand->GetTransform().SetPosition({3, 0});
         },
         {4, 0},
         {5, 0}},
        {"grandparent scaled",
         [&] {
             grand->GetTransform().SetLocalScale({2, 2, 1});
         },
         {5, 0},
         {7, 0}},
        {"parent turned", [&] { parent->GetTransform().SetLocalRotation(90); }, {3, 2}, {3, 4}},
        {"one peg moved",
         [&] {
             first.object->GetTransform().SetLocalPosition({0, 0});
         },
         {3, 0},
         {3, 4}},
        {"one peg reparented", [&] { second.object->SetParent(other.Get()); }, {3, 0}, {2, 10}},
        {"the new parent moved",
         [&] {
             other->GetTransform().SetLocalPosition({0, 20});
         },
         {3, 0},
         {2, 20}},
        {"the parent moved while a peg was switched off",
         [&] {
             BodyId off = world.GetColliderBody(first.collider->Id());
             world.SetBodyEnabled(off, false);
             parent->GetTransform().SetLocalPosition({0, 1});
             Steps(2);
             world.SetBodyEnabled(off, true);
         },
         {3, 2},
         {2, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Steps(5);  // standing still first
        c.apply();
        Steps(1);
        EXPECT_NEAR(pose(first).x, c.first.x, 1e-4);
        EXPECT_NEAR(pose(first).y, c.first.y, 1e-4);
        EXPECT_NEAR(pose(second).x, c.second.x, 1e-4);
        EXPECT_NEAR(pose(second).y, c.second.y, 1e-4);
    }
}

// Static bodies learn of their transforms' own moves by listening to them; a transform that already
// has another listener is read at each step instead, and a transform that goes before its static
// body (its world shut down first) leaves the body standing, followed no more.
TEST_F(PhysicsComponentsTest, StaticsFollowTheirTransformsWhoeverElseListens) {
    struct Other final : TransformListener {
        int changes = 0;
        void OnTransformChanged(std::uint32_t) override { ++changes; }
        void OnTransformGone(std::uint32_t) override {}
    } other;
    for (bool listened : {false, true}) {
        SCOPED_TRACE(listened ? "another listener" : "no other listener");
        auto object = scene().CreateObject("twin");
        if (listened) object->GetTransform().SetListener(&other);
        auto first = object->AddComponent<CircleCollider>(0.3f);  // two static bodies on one transform
        auto second = object->AddComponent<BoxCollider>(Vec2{1, 1});
        Steps(3);
        object->GetTransform().SetPosition({2, 3});
        Steps(1);
        for (const Collider* c :
             {static_cast<const Collider*>(first.Get()), static_cast<const Collider*>(second.Get())}) {
            EXPECT_NEAR(world.GetPosition(world.GetColliderBody(c->Id())).x, 2, 1e-5);
            EXPECT_NEAR(world.GetPosition(world.GetColliderBody(c->Id())).y, 3, 1e-5);
        }
        scene().Destroy(first->OwnerHandle());  // both bodies go: the transform is free again
        Steps(1);
        if (listened) EXPECT_GT(other.changes, 0);
    }

    auto loopDown = std::make_unique<testkit::TestLoop>(kStep);
    PhysicsWorld worldDown(loopDown->Loop());
    auto peg = loopDown->GetScene().CreateObject("peg");
    peg->AddComponent<CircleCollider>(0.3f);
    loopDown->RunFrames(2);
    worldDown.OnShutdown();
    loopDown->GetScene().Destroy(peg);  // the world no longer takes its body out
    loopDown->RunFrames(1);
    EXPECT_EQ(worldDown.BodyCount(), 1u);
    worldDown.OnFixedStep(kStep);
}

// A step reads the parents of static bodies only while they are theirs: a parent left or emptied
// may go away before the next step (the sanitizer build catches a read of one).
TEST_F(PhysicsComponentsTest, AStaticsFormerParentMayGoAwayBeforeTheNextStep) {
    struct Case {
        const char* change;
        bool switchedOff;  // the peg's body is off while it changes parents
        bool destroysPeg;  // the peg goes too, instead of moving to the new parent
    };
    for (const Case c : {Case{"reparented", false, false}, Case{"reparented while off", true, false},
                         Case{"destroyed with its parent", false, true}}) {
        SCOPED_TRACE(c.change);
        auto oldParent = scene().CreateObject("old");
        auto newParent = scene().CreateObject("new");
        newParent->GetTransform().SetPosition({0, 4});
        Peg peg = MakePeg({1, 0}, 0.3f, {}, 0, oldParent.Get());
        Steps(2);
        const BodyId body = world.GetColliderBody(peg.collider->Id());
        if (c.switchedOff) world.SetBodyEnabled(body, false);
        if (c.destroysPeg) {
            scene().Destroy(peg.object);
        } else {
            peg.object->SetParent(newParent.Get());
        }
        scene().Destroy(oldParent);
        Steps(2);
        if (c.destroysPeg) {
            EXPECT_FALSE(world.IsValid(body));
        } else {
            if (c.switchedOff) world.SetBodyEnabled(body, true);
            newParent->GetTransform().SetPosition({0, 6});
            Steps(1);
            EXPECT_NEAR(world.GetPosition(body).y, 6, 1e-4);  // follows its new parent
            scene().Destroy(peg.object);
        }
        scene().Destroy(newParent);
        Steps(1);
    }
}

TEST_F(PhysicsComponentsTest, DynamicBodiesWritePosesUnderAMovedParentAndTeleportWhenSet) {
    auto board = scene().CreateObject("board");
    board->GetTransform().SetPosition({5, 5});
    board->GetTransform().SetRotation(90);
    board->GetTransform().SetLocalScale({2, 2, 1});
    // MakeBall sets a world position after parenting, so the ball starts exactly at the board's
    // origin, with local position 0.
    Ball ball = MakeBall({5, 5}, 0.2f, {}, 0, board.Get());
    ball.body->SetGravityScale(0);
    // Velocity is in world space and is neither turned nor scaled by the board.
    ball.body->SetVelocity({1, 0});
    Steps(50);
    EXPECT_NEAR(ball.object->GetTransform().Position().x, 6, 1e-4);
    EXPECT_NEAR(ball.object->GetTransform().Position().y, 5, 1e-4);
    // The world offset (1, 0), turned back by the board's 90 degrees, is (0, -1), and dividing by
    // the scale of 2 leaves (0, -0.5).
    EXPECT_NEAR(ball.object->GetTransform().LocalPosition().y, -0.5f, 1e-4);  // 1 world unit = 0.5 local

    ball.object->GetTransform().SetPosition({0, 0});  // game code teleports a dynamic body
    Steps(1);
    // The step starts from the place that was set and then moves by speed 1 * 0.02, so the body
    // ends at 0.02 and not at 0.
    EXPECT_NEAR(ball.body->Position().x, kStep, 1e-4);
    EXPECT_NEAR(ball.body->Velocity().x, 1, 1e-5);  // keeps its velocity
    EXPECT_NEAR(ball.body->Position().y, 0, 1e-4);
}

TEST_F(PhysicsComponentsTest, AnEdgeWallStopsABallFromEitherSide) {
    auto wall = scene().CreateObject("wall");
    wall->AddComponent<EdgeCollider>(std::vector<Vec2>{{0, -5}, {0, 5}});
    for (float side : {-1.0f, 1.0f}) {
        // No friction and full bounciness, so the ball should return with the speed it came with.
        // It covers the 0.8 between its rim and the wall in about 8 of the 30 steps.
        Ball ball = MakeBall({side, 0}, 0.2f, PhysicsMaterial{0, 1});
        ball.body->SetGravityScale(0);
        ball.body->SetVelocity({-side * 5, 0});
        Steps(30);
        EXPECT_EQ(ball.log->collisions.size(), 1u);
        EXPECT_NEAR(ball.body->Velocity().x, side * 5, 0.05f);  // bounced straight back
        // Multiplying by side makes one check serve both directions: the product is positive while
        // the ball is on the side it started from.
        EXPECT_GT(ball.body->Position().x * side, 0);
        scene().Destroy(ball.object);
        Steps(1);
    }
}

TEST_F(PhysicsComponentsTest, CollidersOnChildrenJoinTheirParentsBody) {
    auto cart = scene().CreateObject("cart");
    cart->GetTransform().SetPosition({0, 2});
    auto body = cart->AddComponent<Body>(BodyType::Dynamic);
    auto cartLog = cart->AddComponent<ContactLog>();
    // The wheel gets a collider but no Body, so its shape goes to the nearest body above it, the
    // cart's.
    auto wheel = scene().CreateObject("wheel", cart);
    wheel->GetTransform().SetLocalPosition({0, -1});
    auto wheelCollider = wheel->AddComponent<CircleCollider>(0.25f);
    auto wheelLog = wheel->AddComponent<ContactLog>();
    auto floor = MakeFloor(0);
    Steps(60);
    EXPECT_EQ(wheelCollider->AttachedBody(), body);
    EXPECT_EQ(world.BodyCount(), 2u);  // the cart and the floor's own static body
    // The wheel rests with its centre one radius, 0.25, above the floor, and the cart sits 1 above
    // the wheel.
    EXPECT_NEAR(cart->GetTransform().Position().y, 1.25f, 0.02f);
    EXPECT_EQ(wheelLog->collisions.size(), 1u);
    EXPECT_EQ(cartLog->collisions.size(), 1u);  // the body's object hears of it too
}

// A contact is put together for a side as long as one of the two objects it would tell listens: the
// collider's own object or, when that is another one, its body's.
TEST_F(PhysicsComponentsTest, AContactReachesWhicheverOfTheCollidersAndTheBodysObjectsListens) {
    auto floor = MakeFloor(0, 20);
    for (bool wheelListens : {true, false}) {
        SCOPED_TRACE(wheelListens ? "the wheel listens" : "the cart listens");
        auto cart = scene().CreateObject("cart");
        cart->GetTransform().SetPosition({wheelListens ? -5.0f : 5.0f, 2});
        cart->AddComponent<Body>(BodyType::Dynamic);
        auto wheel = scene().CreateObject("wheel", cart);
        wheel->GetTransform().SetLocalPosition({0, -1});
        wheel->AddComponent<CircleCollider>(0.25f);
        auto log = (wheelListens ? wheel : cart)->AddComponent<ContactLog>();
        Steps(60);
        EXPECT_EQ(log->collisions.size(), 1u);
        scene().Destroy(cart);
        Steps(1);
    }
}

TEST_F(PhysicsComponentsTest, ShapesFollowTheObjectsScaleAndOffset) {
    auto peg = scene().CreateObject("peg");
    peg->GetTransform().SetLocalScale({2, 1, 1});
    auto circle = peg->AddComponent<CircleCollider>(0.5f);  // radius 1 at scale 2
    Ball ball = MakeBall({0, 2});
    ASSERT_TRUE(loop.RunUntil([&] { return !ball.log->collisions.empty(); }, 60));
    // The scale is 2 in x and 1 in y, yet the top of the peg is expected at 1: a circle stays
    // round and takes the larger factor.
    EXPECT_NEAR(ball.log->collisions[0].point.y, 1, 0.15f);

    circle->SetOffset({10, 0});  // rebuilds the live shape away from the ball's path
    ball.body->Teleport({0, 3});
    // Clears the speed left from the first fall, so the second one starts from rest. From 3 it
    // ends near -4.18 if nothing is in the way, and the count stays at 1.
    ball.body->SetVelocity({0, 0});
    Steps(60);
    EXPECT_EQ(ball.log->collisions.size(), 1u);
    EXPECT_LT(ball.body->Position().y, -1);
}

TEST_F(PhysicsComponentsTest, ABadShapeIsLoggedAndCollidesWithNothing) {
    // The capture has to exist before the collider is added, because the bad shape is reported
    // during AddComponent.
    log::ScopedLogCapture capture;
    auto thing = scene().CreateObject("flat");
    // Three points on one line. The failure is logged and not thrown to the caller, so the
    // component exists without a shape.
    auto polygon = thing->AddComponent<PolygonCollider>(std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}});
    EXPECT_TRUE(capture.Contains(log::LogType::Exception, "enclose no area"));
    EXPECT_FALSE(polygon->IsAttached());
    // Usable points attach the collider at once, with no step or re-enabling needed.
    polygon->SetPoints({{0, 0}, {1, 0}, {0, 1}});
    EXPECT_TRUE(polygon->IsAttached());
}

TEST_F(PhysicsComponentsTest, WithoutAWorldComponentsOnlyKeepTheirValues) {
    // A separate loop on which no PhysicsWorld is created; the fixture's own world belongs to
    // another scene.
    testkit::TestLoop bare{kStep};
    log::ScopedLogCapture capture;
    auto ball = bare.GetScene().CreateObject("ball");
    auto body = ball->AddComponent<Body>();
    ball->AddComponent<CircleCollider>();
    body->SetVelocity({1, 2});
    EXPECT_EQ(body->Velocity(), (Vec2{1, 2}));
    EXPECT_FALSE(body->IsSimulated());
    EXPECT_TRUE(capture.Contains(log::LogType::Warning, "no physics world"));
    bare.RunFrames(3);
    // The velocity was stored and can be read back, but with nothing to simulate it the object
    // stays at the origin.
    EXPECT_EQ(ball->GetTransform().Position(), (Vec3{}));
}

TEST_F(PhysicsComponentsTest, TheWorldMayGoBeforeItsObjects) {
    // Both are held by pointers so that the test can pick the order of destruction: world first,
    // then the loop with its objects.
    auto loopFirst = std::make_unique<testkit::TestLoop>(kStep);
    auto worldFirst = std::make_unique<PhysicsWorld>(loopFirst->Loop());
    auto ball = loopFirst->GetScene().CreateObject("ball");
    auto body = ball->AddComponent<Body>();
    ball->AddComponent<CircleCollider>();
    loopFirst->RunFrames(2);
    // A body taken out by the world itself, and one still held, when the world goes or shuts down:
    // their reads fall back to the component's own values and never reach the world again.
    auto taken = loopFirst->GetScene().CreateObject("taken");
    auto takenBody = taken->AddComponent<Body>();
    takenBody->SetVelocity({1, 2});
    loopFirst->RunFrames(1);
    // Goes past the component, which still holds the id of a body that no longer exists.
    worldFirst->DestroyBody(takenBody->Id());
    // Moved after the last step, so the world has not seen this pose. A match below can come only
    // from the transform.
    ball->GetTransform().SetPosition({0, 5, 0});
    ball->GetTransform().SetRotation(30);
    worldFirst.reset();
    for (Body* b : {body.Get(), takenBody.Get()}) {
        EXPECT_FALSE(b->IsSimulated());
        EXPECT_EQ(b->Position(), b->GetTransform().Position().xy());
        EXPECT_EQ(b->Rotation(), b->GetTransform().Rotation());
        EXPECT_EQ(b->Mass(), 0.0f);
    }
    EXPECT_EQ(takenBody->Velocity(), (Vec2{1, 2}));
    loopFirst->RunFrames(2);
    loopFirst.reset();  // destroys the objects with no world left

    // A world shut down before its objects go keeps its simulation, but its bodies no longer read
    // from it.
    auto loopDown = std::make_unique<testkit::TestLoop>(kStep);
    // Declared after its loop, so it is also destroyed before it when the test ends.
    PhysicsWorld worldDown(loopDown->Loop());
    auto faller = loopDown->GetScene().CreateObject("faller");
    auto fallerBody = faller->AddComponent<Body>();
    fallerBody->SetVelocity({0, -3});
    loopDown->RunFrames(3);
    ASSERT_TRUE(fallerBody->IsSimulated());
    worldDown.OnShutdown();
    faller->GetTransform().SetPosition({7, 7, 0});
    EXPECT_FALSE(fallerBody->IsSimulated());
    EXPECT_EQ(fallerBody->Position(), (Vec2{7, 7}));
    // Three steps of gravity had brought the simulated speed to about -3.59. Reading -3 shows that
    // the answer is the value last set on the component and not the one in the world.
    EXPECT_EQ(fallerBody->Velocity(), (Vec2{0, -3}));
}

TEST_F(PhysicsComponentsTest, AColliderMadeWhileContactsAreToldTakesNoNameOfOneStillToBeTold) {
    // The bucket hides the ball that entered and shows another one elsewhere in the same handler:
    // the exit that the hide ends names the hidden ball, not the new one.
    Ball ball = MakeBall({0, 2});
    auto bucket = scene().CreateObject("bucket");
    bucket->AddComponent<BoxCollider>(Vec2{2, 2})->SetTrigger(true);
    auto bucketLog = bucket->AddComponent<ContactLog>();
    std::vector<Ball> shown;
    bucketLog->onTriggerEnter = [&](const Collision& c) {
        c.other->SetActive(false);
        if (shown.empty()) shown.push_back(MakeBall({20, 20}));
    };
    Steps(40);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(bucketLog->triggerExits.size(), 1u);
    EXPECT_EQ(bucketLog->triggerExits[0].other, ball.object);
    EXPECT_EQ(bucketLog->triggerExits[0].otherCollider, Handle<Component>(ball.collider));
    EXPECT_TRUE(shown[0].log->triggerExits.empty());
}

TEST_F(PhysicsComponentsTest, AStepRunByAContactHandlerTellsEachContactOnce) {
    // The peg's handler drops a ball into a trigger and steps the world itself: the trigger hears
    // of it after the peg's contact, in the same delivery, and the peg's contact is not told again.
    Ball ball = MakeBall({0, 1});
    Peg peg = MakePeg({0, 0});
    auto gate = scene().CreateObject("gate");
    gate->GetTransform().SetPosition({10, 0});
    gate->AddComponent<BoxCollider>(Vec2{2, 2})->SetTrigger(true);
    auto gateLog = gate->AddComponent<ContactLog>();
    std::vector<Ball> dropped;
    peg.log->onCollision = [&](const Collision&) {
        if (!dropped.empty()) return;
        dropped.push_back(MakeBall({10, 0}));
        world.OnFixedStep(kStep);
    };
    ASSERT_TRUE(loop.RunUntil([&] { return !dropped.empty(); }, 50));
    EXPECT_EQ(peg.log->collisions.size(), 1u);
    EXPECT_EQ(ball.log->collisions.size(), 1u);
    ASSERT_EQ(gateLog->triggerEnters.size(), 1u);
    EXPECT_EQ(gateLog->triggerEnters[0].other, dropped[0].object);
}

TEST_F(PhysicsComponentsTest, HandlersMayReleaseNewBallsIntoATrigger) {
    // A multiplier gate: the first ball through it releases more balls at its position.
    Ball first = MakeBall({0, 2});
    auto gate = scene().CreateObject("gate");
    gate->AddComponent<BoxCollider>(Vec2{4, 0.5f})->SetTrigger(true);
    auto gateLog = gate->AddComponent<ContactLog>();
    std::vector<Ball> released;
    // Must come before the pair 1 and 2 is allowed below, since writing the whole mask would clear
    // that pair again.
    world.SetLayerMask(1, 0);  // released balls pass through one another, and meet only the gate
    gate->SetLayer(2);
    // The shape was made while the gate was on layer 0. Rebuilding it gives the live shape layer
    // 2, without which the released balls would pass the gate unnoticed.
    gate->GetComponent<BoxCollider>()->Rebuild();
    world.SetLayerCollision(1, 2, true);
    gateLog->onTriggerEnter = [&](const Collision& c) {
        // The released balls enter the gate as well and call this handler again. Without the check
        // each would release 40 more.
        if (!released.empty()) return;
        Vec2 at = c.other->GetTransform().Position().xy();
        // Offsets run from -1.00 to 0.95 around the first ball, so the new balls overlap one
        // another and start inside the gate.
        for (int i = 0; i < 40; ++i)
            released.push_back(MakeBall(at + Vec2{0.05f * static_cast<float>(i - 20), 0}, 0.2f, {}, 1));
    };
    Steps(60);
    ASSERT_EQ(released.size(), 40u);
    // One enter and one exit for the first ball and for each of the 40 released from within the
    // handler.
    EXPECT_EQ(gateLog->triggerEnters.size(), 41u);
    EXPECT_EQ(gateLog->triggerExits.size(), 41u);
}
