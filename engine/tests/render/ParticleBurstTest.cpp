// Particle bursts: emission within the settings, motion, fade and shrink over life, death at the
// end of life, game time held at time scale 0, and drawing with the sprite renderers.
#include <gtest/gtest.h>

#include <cmath>

#include "OffscreenFixture.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleBurst.h"
#include "engine/testing/TestLoop.h"

namespace engine::render {
namespace {

// Particles that fly right at 2 units/s for exactly 0.5 s, without gravity.
ParticleBurstSettings Straight(int count = 6) {
    ParticleBurstSettings s;
    s.count = count;
    s.directionDegrees = 0;
    s.spreadDegrees = 0;
    // Equal ends turn each random range into one value, so the tests can predict positions and
    // times exactly.
    s.speedMin = s.speedMax = 2;
    s.lifetimeMin = s.lifetimeMax = 0.5f;
    s.gravity = 0;
    s.size = 0.2f;
    return s;
}

Handle<ParticleBurst> AddBurst(testkit::TestLoop& loop, ParticleBurstSettings settings, Vec2 at = {}) {
    auto o = loop.GetScene().CreateObject("Burst");
    o->GetTransform().SetLocalPosition(at);
    return o->AddComponent<ParticleBurst>(settings);
}

TEST(ParticleBurstTest, Hello) {
    testkit::TestLoop loop;
    auto burst = AddBurst(loop, Straight(12));
    burst->Play();  // twelve particles from the object's position
    // Play emits at once: the count is already right before a frame has run.
    EXPECT_EQ(burst->AliveCount(), 12);
    loop.RunFrames(40);  // 0.67 s: past their 0.5 s of life
    EXPECT_FALSE(burst->IsAlive());
}

TEST(ParticleBurstTest, ParticlesMoveFadeShrinkAndDieWithinTheirLifetime) {
    testkit::TestLoop loop;
    auto settings = Straight();
    settings.endSize = 0;
    auto burst = AddBurst(loop, settings, {1, 1});
    loop.RunFrames(1);
    burst->Play();
    loop.RunFrames(15);  // 0.25 s: half their life
    ASSERT_EQ(burst->AliveCount(), 6);
    for (const Particle& p : burst->Particles()) {
        // Half a second of life at 2 units/s covers 0.5 units in 0.25 s. The tolerance of 0.04
        // allows for one frame more or less, which is 2 / 60 = 0.033 units.
        EXPECT_NEAR(p.position.x, 1 + 2 * 0.25f, 0.04f);
        EXPECT_NEAR(p.position.y, 1, 1e-4f);
        EXPECT_NEAR(burst->ColorOf(p).a, 0.5f, 0.04f);
        // Size runs from 0.2 to the endSize of 0, so half way it is 0.1.
        EXPECT_NEAR(burst->SizeOf(p), 0.1f, 0.01f);
    }
    loop.RunFrames(14);  // 0.483 s: still alive
    EXPECT_EQ(burst->AliveCount(), 6);
    // 31 frames make 0.517 s. Stopping at 30 would land on 0.5 s, where rounding could decide
    // either way.
    loop.RunFrames(2);
    EXPECT_EQ(burst->AliveCount(), 0);
}

TEST(ParticleBurstTest, DirectionsSpeedsAndLifetimesStayInTheirRanges) {
    testkit::TestLoop loop;
    // A fixed seed gives the same 64 particles in every run, which the spread check at the end
    // relies on.
    Random::Seed(7);
    ParticleBurstSettings s;
    s.count = 64;
    s.directionDegrees = 90;
    // The spread is the full width of the fan, centred on the direction: 90 - 30 to 90 + 30.
    s.spreadDegrees = 60;  // 60..120 degrees
    s.speedMin = 1;
    s.speedMax = 3;
    s.lifetimeMin = 0.2f;
    s.lifetimeMax = 0.6f;
    s.emitRadius = 0.5f;
    auto burst = AddBurst(loop, s);
    burst->Play();
    // The bounds start crossed so that the first particle replaces both.
    float minAngle = 180, maxAngle = 0;
    for (const Particle& p : burst->Particles()) {
        float angle = std::atan2(p.velocity.y, p.velocity.x) * kRad2Deg;
        minAngle = std::min(minAngle, angle);
        maxAngle = std::max(maxAngle, angle);
        EXPECT_GE(p.velocity.Length(), 1 - 1e-4f);
        EXPECT_LE(p.velocity.Length(), 3 + 1e-4f);
        EXPECT_GE(p.lifetime, 0.2f);
        EXPECT_LE(p.lifetime, 0.6f);
        // No frame has run since Play and the object is at the origin, so the position is still
        // the emission offset.
        EXPECT_LE(p.position.Length(), 0.5f + 1e-4f);
    }
    EXPECT_GE(minAngle, 60 - 1e-3f);
    EXPECT_LE(maxAngle, 120 + 1e-3f);
    EXPECT_GT(maxAngle - minAngle, 30);  // actually spread, not one direction
}

TEST(ParticleBurstTest, GravityPullsParticlesDown) {
    testkit::TestLoop loop;
    auto s = Straight(1);
    s.speedMin = s.speedMax = 0;
    s.lifetimeMin = s.lifetimeMax = 1;
    s.gravity = 4;
    auto burst = AddBurst(loop, s);
    burst->Play();
    loop.RunFrames(30);
    ASSERT_EQ(burst->AliveCount(), 1);
    // 30 frames are 0.5 s, so t^2 is 0.25 and the fall 0.5 units. Stepping frame by frame misses
    // the exact curve by about 0.017, well within the tolerance.
    EXPECT_NEAR(burst->Particles()[0].position.y, -0.5f * 4 * 0.25f, 0.05f);  // y = -g t^2 / 2
}

TEST(ParticleBurstTest, HoldsAtTimeScaleZeroUnlessOnRealTime) {
    testkit::TestLoop loop;
    auto held = AddBurst(loop, Straight());
    auto s = Straight();
    s.unscaledTime = true;
    auto realtime = AddBurst(loop, s);
    loop.RunFrames(1);
    Time::SetTimeScale(0);
    held->Play();
    realtime->Play();
    // One second of real time is twice the particles' life, so the real-time burst dies while the
    // held one hasn't aged or moved.
    loop.RunFrames(60);
    EXPECT_EQ(held->AliveCount(), 6);
    EXPECT_FLOAT_EQ(held->Particles()[0].position.x, 0);
    EXPECT_EQ(realtime->AliveCount(), 0);
    // The time scale is global: it has to be restored for the held burst to finish, and for the
    // tests that run after this one.
    Time::SetTimeScale(1);
    loop.RunFrames(31);
    EXPECT_EQ(held->AliveCount(), 0);
}

TEST(ParticleBurstTest, ReplayingAddsParticlesUpToTheCap) {
    testkit::TestLoop loop;
    auto s = Straight(4);
    s.maxParticles = 6;
    auto burst = AddBurst(loop, s);
    burst->Play();
    burst->Play();
    // The second Play adds to the living particles, but 4 + 4 is cut to the cap of 6.
    EXPECT_EQ(burst->AliveCount(), 6);
    burst->Clear();
    EXPECT_FALSE(burst->IsAlive());
}

TEST(ParticleBurstTest, HidingOrDestroyingTheObjectEndsTheBurst) {
    testkit::TestLoop loop;
    auto burst = AddBurst(loop, Straight());
    burst->Play();
    burst->Owner().SetActive(false);
    // Hiding drops the particles immediately, without waiting for a frame.
    EXPECT_FALSE(burst->IsAlive());
    burst->Owner().SetActive(true);
    burst->Play();
    loop.GetScene().Destroy(burst->OwnerHandle());
    loop.RunFrames(1);
    // The dot asks the handle whether the component still exists; the arrow used above asks the
    // component whether it has particles.
    EXPECT_FALSE(burst.IsAlive());
}

class ParticleDrawTest : public OffscreenTest {
  protected:
    // One square particle 2 units wide (40 pixels) standing still at the world origin for 1 s.
    Handle<ParticleBurst> StillSquare(Color color, bool fade, bool shrink) {
        // Zero speed and gravity keep the square on known pixels, and it is already playing when
        // returned, so its life counts from the first frame the test runs.
        ParticleBurstSettings s;
        s.count = 1;
        s.shape = ParticleShape::Square;
        s.color = color;
        s.size = 2;
        s.speedMin = s.speedMax = 0;
        s.gravity = 0;
        s.lifetimeMin = s.lifetimeMax = 1;
        s.fade = fade;
        s.shrink = shrink;
        auto burst = AddBurst(loop, s);
        burst->Play();
        return burst;
    }
};

TEST_F(ParticleDrawTest, ParticlesDrawAmongSpritesBySortingOrder) {
    auto burst = StillSquare(kRed, false, false);
    auto sprite = AddShape("Box", ShapeKind::Rectangle, {0, 0}, {1, 1}, kGreen, 1);  // 20 pixels wide
    FrameImage image = CaptureOrFail();
    EXPECT_TRUE(PixelIs(image, 100, 200, kGreen));     // the sprite sorts above the particle
    // The particle spans x 80 to 120 and the sprite 90 to 110, so 115 hits only the particle and
    // 125 neither.
    EXPECT_TRUE(PixelIs(image, 100 + 15, 200, kRed));  // the particle around it
    EXPECT_TRUE(PixelIs(image, 100 + 25, 200, kBackground));
    // The new order applies to a particle that is already alive, without another Play.
    burst->SetSortingOrder(2);
    image = CaptureOrFail();
    EXPECT_TRUE(PixelIs(image, 100, 200, kRed));
}

TEST_F(ParticleDrawTest, FadedAndShrunkParticlesDrawSoAndDeadOnesNotAtAll) {
    StillSquare(kRed, true, true);
    loop.RunFrames(30);  // half its life: half as opaque, half as wide (20 pixels)
    FrameImage image = CaptureOrFail();
    const Color half{0.5f, 0, 0.125f, 1};  // red at alpha 0.5 over the background
    EXPECT_TRUE(PixelIs(image, 100, 200, half));
    EXPECT_TRUE(PixelIs(image, 100 + 5, 200, half));
    // At full width the square would reach x 120 and cover this pixel; shrunk to 20 pixels it ends
    // at 110.
    EXPECT_TRUE(PixelIs(image, 100 + 15, 200, kBackground));
    // 61 frames in total are 1.017 s, just past the 1 s of life.
    loop.RunFrames(31);
    image = CaptureOrFail();
    EXPECT_TRUE(PixelIs(image, 100, 200, kBackground));
}

}  // namespace
}  // namespace engine::render
