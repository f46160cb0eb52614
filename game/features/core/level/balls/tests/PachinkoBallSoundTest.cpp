// A ball's sounds through the audio manager: the launch sound, the collision sound's volume table
// and its cooldown, and silence without a manager.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/audio/AudioManager.h"
#include "core/level/LevelTemplate.h"
#include "core/level/balls/PachinkoBall.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Body.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/TestLoop.h"

namespace game {
namespace {

using engine::Handle;
using engine::SceneObject;
using engine::audio::SoundSource;

// The samples are all zero; only the name and the length matter, since the tests find a playing
// sound by its clip's name.
AudioClipPtr Clip(const std::string& name) {
    return std::make_shared<engine::audio::AudioClip>(name, std::vector<float>(13230));  // 0.3 s
}

class BallSoundTest : public ::testing::Test {
  protected:
    BallSoundTest() {
        engine::Time::SetTimeScale(1);
        // The level's own ball, shown and weightless so that it stays where the test puts it.
        auto object = loop.GetScene().Instantiate(BuildPachinkoBall);
        ball = object->GetComponent<PachinkoBall>();
        ball->_rb->SetGravityScale(0);
        // OnCreate has hidden the ball, so it has to be shown by hand.
        ball->SetActive(true);
    }

    // Called by the tests themselves, so that one of them can run without a manager. Each
    // collection holds a single clip, which makes the clip that plays predictable.
    void AddManager() {
        loop.GetScene().Instantiate([&](engine::Scene& scene, SceneObject* parent) {
            auto object = scene.CreateObject("AudioManager", parent);
            manager = object->AddComponent<AudioManager>();
            manager->autoStartMusic = false;
            manager->ballCollisionSound.clips = {Clip("hit")};
            manager->ballLaunchSound.clips = {Clip("launch")};
            return object;
        });
    }

    // The volumes of the effect sources now playing `clip`.
    std::vector<float> Playing(const std::string& clip) const {
        std::vector<float> out;
        // The effect sources are found among the children of the manager's object; one whose clip
        // has ended is no longer playing and drops out.
        for (const auto& child : manager->Owner().Children()) {
            auto* s = child->GetComponentPtr<SoundSource>();
            if (s && s->IsPlaying() && s->Clip() && s->Clip()->Name() == clip) out.push_back(s->Volume());
        }
        return out;
    }

    // A contact that begins while the ball flies at `speed`.
    void HitAt(float speed) {
        // The ball takes the impact speed from its own body and does not read the contact, which
        // can therefore stay empty.
        ball->_rb->SetVelocity({speed, 0});
        engine::Collision contact;
        loop.GetScene().DeliverCollisionEnter(ball->Owner(), contact);
    }

    // Declared before the audio system and the physics world, which are built on its loop and so
    // have to be destroyed before it.
    engine::testkit::TestLoop loop;
    engine::audio::AudioSystem audio{loop.Loop(), engine::audio::CreateSilentBackend()};
    engine::physics::PhysicsWorld world{loop.Loop()};
    Handle<PachinkoBall> ball;
    Handle<AudioManager> manager;
};

TEST_F(BallSoundTest, Hello) {
    AddManager();
    loop.RunFrames(12);  // 0.2 s: the first sound may come 0.1 s into the game
    HitAt(5);
    // 0.3 + 0.7 x 5 / 10 = 0.65.
    EXPECT_EQ(Playing("hit"), std::vector<float>{0.65f});
}

// Covers both limits: 1.9 is just too slow, exactly 2 already sounds at 0.44, 10 reaches full
// volume and 25 is clamped to it.
TEST_F(BallSoundTest, VolumeFactorTable) {
    struct Case {
        float speed;
        std::optional<float> volume;
    };
    for (Case c :
         {Case{1.9f, std::nullopt}, Case{2, 0.44f}, Case{5, 0.65f}, Case{10, 1.0f}, Case{25, 1.0f}}) {
        auto v = PachinkoBall::CollisionVolume(c.speed, 2, 10);
        ASSERT_EQ(v.has_value(), c.volume.has_value()) << c.speed;
        if (v) {
            EXPECT_NEAR(*v, *c.volume, 1e-6) << c.speed;
        }
    }
}

// The same table through a delivered contact and the audio manager; an empty list stands for
// silence.
TEST_F(BallSoundTest, VolumeFollowsTheImpactSpeed) {
    AddManager();
    struct Case {
        float speed;
        std::vector<float> volumes;
    };
    for (Case c : {Case{1.9f, {}}, Case{2, {0.44f}}, Case{5, {0.65f}}, Case{10, {1.0f}}, Case{30, {1.0f}}}) {
        loop.RunFrames(20);  // past the cooldown, and past the 0.3 s clip of the case before
        HitAt(c.speed);
        auto volumes = Playing("hit");
        ASSERT_EQ(volumes.size(), c.volumes.size()) << "speed " << c.speed;
        for (std::size_t i = 0; i < volumes.size(); ++i) EXPECT_NEAR(volumes[i], c.volumes[i], 1e-5);
    }
}

// The hits come 0, 3 and 7 frames after the first. The second falls within the 0.1 s and must
// leave the stored time as it is, so that the cooldown counts from the last sound and not from the
// last contact; otherwise the third, only 4 frames later, would be silent too.
TEST_F(BallSoundTest, OneCollisionSoundPerCooldown) {
    AddManager();
    loop.RunFrames(12);
    HitAt(10);
    const float first = ball->LastSoundTime();
    ASSERT_GT(first, 0.0f);
    loop.RunFrames(3);  // 0.05 s later
    HitAt(10);
    EXPECT_EQ(ball->LastSoundTime(), first);
    EXPECT_EQ(Playing("hit").size(), 1u);
    loop.RunFrames(4);  // 0.117 s after the first
    HitAt(10);
    EXPECT_GT(ball->LastSoundTime(), first);
    // Both are heard at once because the 0.3 s clip of the first hit has not ended after 0.117 s.
    EXPECT_EQ(Playing("hit").size(), 2u);
}

// Both hits come in the same frame, so the one at speed 3 could not sound if the one at speed 1
// had stored its time.
TEST_F(BallSoundTest, ASlowContactDoesNotStartTheCooldown) {
    AddManager();
    loop.RunFrames(12);
    HitAt(1);
    EXPECT_EQ(ball->LastSoundTime(), 0.0f);
    HitAt(3);
    EXPECT_EQ(Playing("hit").size(), 1u);
}

TEST_F(BallSoundTest, LaunchPlaysTheLaunchSound) {
    AddManager();
    // Hidden first, so that the launch itself has to show the ball.
    ball->SetActive(false);
    ball->Launch({0, -1}, 4);
    EXPECT_EQ(Playing("launch").size(), 1u);
    EXPECT_TRUE(ball->Owner().ActiveSelf());
    EXPECT_EQ(ball->_rb->Velocity(), (engine::Vec2{0, -4}));
}

TEST_F(BallSoundTest, WithoutAManagerABallIsSilentAndOtherwiseTheSame) {
    loop.RunFrames(12);
    HitAt(10);
    // The manager check comes before the time is stored, so even a hit at full volume leaves it at
    // 0.
    EXPECT_EQ(ball->LastSoundTime(), 0.0f);
    ball->Launch({1, 0}, 2);
    EXPECT_EQ(ball->_rb->Velocity(), (engine::Vec2{2, 0}));
}

}  // namespace
}  // namespace game
