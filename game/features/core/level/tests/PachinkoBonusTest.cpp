// The bonus counter and the multiplier gates of the shipped level: hits and passes delivered as the
// physics layer delivers them, extra balls counted on the level's spawner, and what the template
// shows (the counter's fill and burst, each gate's "x{0}") following the hits and the perks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "LevelWorld.h"
#include "core/audio/AudioManager.h"
#include "core/camera/CoreGameplayCamera.h"
#include "core/data/GameplayTemplates.h"
#include "engine/assets/AssetSystem.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSource.h"
#include "engine/render/Camera.h"

namespace game {
namespace {

using config::PerkType;
using engine::Handle;
using engine::SceneObject;
using namespace engine::physics;

constexpr int kFramesPerSecond = 60;

std::shared_ptr<config::PerkSettings> Perk(std::string id, PerkType type, int value) {
    auto row = std::make_shared<config::PerkSettings>();
    row->id = std::move(id);
    row->perkType = type;
    row->value = value;
    row->weight = 1;
    row->rarity = 1;
    return row;
}

// The shipped level with these bonus values and two perks to choose; gravity off and the balls
// still, so that only the hits and passes a test delivers happen. Not yet initialised.
std::unique_ptr<leveltest::LevelWorld> MakeUnstartedWorld(nlohmann::json overrides) {
    nlohmann::json fields = {{"initialBallSpeed", 0.0f},
                             {"maxBallsAmount", 30},
                             {"bonusNeededCollisions", 5},
                             {"bonusCoinsReward", 5},
                             {"bonusCooldown", 2}};
    fields.update(overrides);
    auto data = std::make_shared<config::ConfigData>();
    data->perkSettings = {Perk("balls_3", PerkType::MoreBonusBalls, 3),
                          Perk("multiplier_1", PerkType::IncreasePachinkoMultiplier, 1)};
    auto w = std::make_unique<leveltest::LevelWorld>(
        leveltest::LevelOptions{.settings = fields, .configData = data});
    w->world.SetGravity({0, 0});
    return w;
}

std::unique_ptr<leveltest::LevelWorld> MakeWorld(nlohmann::json overrides = nlohmann::json::object()) {
    auto w = MakeUnstartedWorld(std::move(overrides));
    w->Start();
    return w;
}

class BonusTest : public ::testing::Test {
  protected:
    BonusTest() { Reset(); }

    void Reset(nlohmann::json overrides = nlohmann::json::object()) {
        w.reset();
        w = MakeWorld(std::move(overrides));
        Keep();
    }
    void Keep() {
        spawner = w->level->PachinkoBallSpawner();
        perks = w->perksService;
        hud = w->hud;
    }

    // Layout 1's bonus counter, and its gates by multiplier.
    PachinkoBonusCounter& Counter() { return *w->Layout(1)._pachinkoBonusCounter; }
    PachinkoBonusMultiplier& Gate(int multiplier) {
        for (auto& gate : w->Layout(1)._multipliers) {
            if (gate->_initialMultiplier == multiplier) return *gate;
        }
        throw std::out_of_range("no such gate");
    }

    Handle<Collider> SpawnBall() {
        Handle<Collider> collider;
        EXPECT_TRUE(spawner->TrySpawn(false, {0, 2.2f, 0}, collider));
        return collider;
    }

    void Hit(Handle<Collider> ball) {
        engine::Collision contact;
        contact.other = ball->OwnerHandle();
        contact.otherCollider = ball;
        contact.collider = Counter()._collider;
        w->loop.GetScene().DeliverCollisionEnter(Counter().Owner(), contact);
    }

    void Pass(PachinkoBonusMultiplier& gate, Handle<Collider> ball) {
        engine::Collision contact;
        contact.other = ball->OwnerHandle();
        contact.otherCollider = ball;
        contact.collider = gate._collider;
        w->loop.GetScene().DeliverTriggerEnter(gate.Owner(), contact);
    }

    void RunSeconds(double seconds) { w->loop.RunFrames(static_cast<int>(seconds * kFramesPerSecond + 0.5)); }

    std::unique_ptr<leveltest::LevelWorld> w;
    std::shared_ptr<PerksService> perks;
    Handle<PachinkoBallSpawner> spawner;
    Handle<SceneObject> hud;
};

TEST_F(BonusTest, Hello) {
    auto& gate = Gate(2);
    auto ball = SpawnBall();
    Pass(gate, ball);  // a ball entering an "x2" gate releases one more ball at its position
    EXPECT_EQ(spawner->ActiveBallCount(), 2);

    auto& bonus = Counter();
    for (int i = 0; i < 5; ++i) Hit(ball);  // the fifth hit breaks it
    EXPECT_TRUE(bonus.IsBroken());
    w->loop.RunUntil([&] { return !bonus.IsBroken(); }, 10 * kFramesPerSecond);
    EXPECT_EQ(spawner->ActiveBallCount(), 2 + 5);  // the burst of BonusCoinsReward balls
}

TEST_F(BonusTest, GateMultipliesABallOncePerPass) {
    auto& gate = Gate(2);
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
    auto& other = Gate(3);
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
    auto& gate = Gate(2);
    auto first = SpawnBall();
    auto second = SpawnBall();
    Pass(gate, first);
    RunSeconds(0.05);
    Pass(gate, second);
    EXPECT_EQ(spawner->ActiveBallCount(), 4);
}

TEST_F(BonusTest, GateMultiplierFollowsThePerkAndTheBallLimit) {
    Reset({{"maxBallsAmount", 3}});
    auto& gate = Gate(3);
    EXPECT_EQ(gate._multiplierText->GetText(), "x3");  // what the gate shows
    perks->PerkSelected("balls_3");                    // another perk's update changes nothing
    EXPECT_EQ(gate.CurrentMultiplier(), 3);
    perks->PerkSelected("multiplier_1");
    EXPECT_EQ(gate.CurrentMultiplier(), 4);
    EXPECT_EQ(gate.MultiplierText(), "x4");
    // Every gate of every layout follows the perk, whichever layout is shown.
    for (int layout = 1; layout <= 3; ++layout) {
        for (const auto& g : w->Layout(layout)._multipliers)
            EXPECT_EQ(g->_multiplierText->GetText(), "x" + std::to_string(g->_initialMultiplier + 1));
    }
    auto ball = SpawnBall();
    Pass(gate, ball);  // three extra balls asked for, two fit under the limit
    EXPECT_EQ(spawner->ActiveBallCount(), 3);
    EXPECT_EQ(gate.NoMultiplicationColliders().size(), 3u);
}

TEST_F(BonusTest, CounterBreaksOnItsLastHit) {
    auto& bonus = Counter();
    EXPECT_EQ(bonus.RewardText(), "5");
    EXPECT_EQ(bonus._rewardText->GetText(), "5");  // what the counter shows
    EXPECT_FLOAT_EQ(bonus.FillAmount(), 0);
    EXPECT_FLOAT_EQ(bonus._fillImage->GetFillAmount(), 0);
    auto ball = SpawnBall();
    for (int i = 1; i <= 4; ++i) {
        Hit(ball);
        EXPECT_EQ(bonus.CurrentCollisions(), i);
        EXPECT_FLOAT_EQ(bonus.FillAmount(), static_cast<float>(i) / 5);
        EXPECT_FLOAT_EQ(bonus._fillImage->GetFillAmount(), static_cast<float>(i) / 5);
        EXPECT_FALSE(bonus.IsBroken());
    }
    EXPECT_TRUE(bonus._collider->Enabled());
    Hit(ball);
    EXPECT_TRUE(bonus.IsBroken());
    EXPECT_EQ(bonus.CurrentCollisions(), 0);
    EXPECT_FLOAT_EQ(bonus.FillAmount(), 0);
    EXPECT_FLOAT_EQ(bonus._fillImage->GetFillAmount(), 0);
    EXPECT_FALSE(bonus._collider->Enabled());
    Hit(ball);  // a contact reported late changes nothing while broken
    EXPECT_EQ(bonus.CurrentCollisions(), 0);
}

TEST_F(BonusTest, BreakFreezesTimeThenReleasesTheBurstAndComesBack) {
    auto& bonus = Counter();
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
        Reset({{"maxBallsAmount", c.maxBalls}});
        auto& bonus = Counter();
        if (c.perk) perks->PerkSelected("balls_3");
        EXPECT_EQ(bonus.RewardText(), c.perk ? "8" : "5");
        EXPECT_EQ(bonus._rewardText->GetText(), c.perk ? "8" : "5");
        auto ball = SpawnBall();
        for (int i = 0; i < 5; ++i) Hit(ball);
        RunSeconds(1.5);
        EXPECT_EQ(spawner->ActiveBallCount(), c.expectedActive);
        RunSeconds(2.1);
        EXPECT_FALSE(bonus.IsBroken());  // refused balls do not hold the counter back
    }
}

// A counter that needs no hits breaks on every one; 0 of 0 reads as full, not as NaN.
TEST_F(BonusTest, ACounterNeedingNoHitsShowsFullNotNaN) {
    Reset({{"bonusNeededCollisions", 0}});
    auto& bonus = Counter();
    EXPECT_FLOAT_EQ(bonus.FillAmount(), 1);
    EXPECT_FLOAT_EQ(bonus._fillImage->GetFillAmount(), 1);
    Hit(SpawnBall());
    EXPECT_TRUE(bonus.IsBroken());
    EXPECT_FLOAT_EQ(bonus.FillAmount(), 1);
    EXPECT_FLOAT_EQ(bonus._fillImage->GetFillAmount(), 1);
}

TEST_F(BonusTest, CounterDestroyedDuringTheFreezeRestoresTime) {
    auto ball = SpawnBall();
    for (int i = 0; i < 5; ++i) Hit(ball);
    RunSeconds(0.5);
    ASSERT_FLOAT_EQ(engine::Time::TimeScale(), 0);
    w->loop.GetScene().Destroy(&Counter().Owner());
    w->loop.RunFrames(1);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
    RunSeconds(2.0);
    EXPECT_EQ(spawner->ActiveBallCount(), 1);  // no burst from a counter that is gone
}

// The same level with the run's camera (its shipped template, initialised before the level as the
// gameplay controller does) and the game's audio manager (its template) on a silent backend.
class BonusEffectsTest : public BonusTest {
  protected:
    BonusEffectsTest() {
        w.reset();
        w = MakeUnstartedWorld(nlohmann::json::object());
        audio = std::make_unique<engine::audio::AudioSystem>(w->loop.Loop(),
                                                             engine::audio::CreateSilentBackend());
        auto& assets = engine::assets::AssetSystem::Instance();
        std::dynamic_pointer_cast<engine::assets::ObjectTemplate>(assets.LoadNow(AudioManager::TemplateKey))
            ->Instantiate(w->loop.GetScene());
        AudioManager::Instance()->SetMusicEnabled(false);
        camera = std::dynamic_pointer_cast<engine::assets::ObjectTemplate>(
                     assets.LoadNow(GameplayTemplates::CameraTemplateKey))
                     ->Instantiate(w->loop.GetScene())
                     ->GetComponent<CoreGameplayCamera>();
        w->Instantiate();
        w->context = std::make_unique<CoreGameplayContext>(
            engine::tasks::CancellationToken{}, nullptr, nullptr, w->config, w->level, w->ui, camera,
            w->configService, nullptr, nullptr, nullptr, w->perksService, nullptr, w->heroService, nullptr);
        camera->Init(*w->context);
        w->level->Init(*w->context);
        Keep();
        shakeRest = camera->CameraShake()->Owner().GetTransform().LocalPosition();
    }
    ~BonusEffectsTest() override {
        w->loop.Loop().Shutdown();  // the audio system goes after the frame loop has stopped
        audio.reset();
    }

    engine::Vec3 ShakeOffset() const {
        return camera->CameraShake()->Owner().GetTransform().LocalPosition() - shakeRest;
    }
    // Sources playing a clip of `collection` now.
    int Playing(const SoundCollection& collection) const {
        int n = 0;
        for (const auto& child : AudioManager::Instance()->Owner().Children()) {
            auto* source = child->GetComponentPtr<engine::audio::SoundSource>();
            if (!source || !source->IsPlaying()) continue;
            for (const auto& clip : collection.clips) n += source->Clip() == clip ? 1 : 0;
        }
        return n;
    }
    float CounterAlpha() { return Counter()._fillImage->GetColor().a; }

    std::unique_ptr<engine::audio::AudioSystem> audio;
    Handle<CoreGameplayCamera> camera;
    engine::Vec3 shakeRest{};  // where the shake leaves the camera
};

TEST_F(BonusEffectsTest, EveryHitBeforeTheBreakBouncesAndShakesTheCameraByTheSettings) {
    auto& bonus = Counter();
    auto& animator = *bonus._animator;
    auto* shake = camera->CameraShake();
    const auto& settings = w->Settings();
    auto ball = SpawnBall();
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        Hit(ball);
        EXPECT_TRUE(animator.IsTriggerSet(PachinkoBonusCounter::BounceTrigger));
        EXPECT_TRUE(shake->IsShaking());
        float largest = 0;
        for (int frame = 0; frame < 3; ++frame) {
            w->loop.RunFrames(1);
            const engine::Vec3 off = ShakeOffset();
            EXPECT_LE(std::max(std::abs(off.x), std::abs(off.y)),
                      settings.BonusCollisionShakeStrenght() + 1e-5f);
            largest = std::max({largest, std::abs(off.x), std::abs(off.y)});
        }
        EXPECT_GT(largest, 0.f);
        RunSeconds(settings.BonusCollisionShakeDuration());  // the shake's duration
        EXPECT_FALSE(shake->IsShaking());
        EXPECT_EQ(ShakeOffset(), engine::Vec3{});
    }
    Hit(ball);  // the fifth breaks it: no bounce and no hit shake, the break instead
    EXPECT_FALSE(animator.IsTriggerSet(PachinkoBonusCounter::BounceTrigger));
    EXPECT_TRUE(animator.IsTriggerSet(PachinkoBonusCounter::BreakTrigger));
    EXPECT_FALSE(shake->IsShaking());
}

TEST_F(BonusEffectsTest, TheBreakZoomsInDuringTheFreezeThenShakesAndTheCounterFadesAndAppears) {
    auto& bonus = Counter();
    auto* zoom = camera->CameraZoomAndMove();
    auto* view = camera->Camera();
    const float size = view->GetOrthographicSize();
    const engine::Vec3 at = zoom->Owner().GetTransform().Position();
    ASSERT_NE(bonus._cameraZoomAmount, size);
    auto ball = SpawnBall();
    for (int i = 0; i < 5; ++i) Hit(ball);

    RunSeconds(0.5);  // inside the freeze
    ASSERT_FLOAT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_FLOAT_EQ(view->GetOrthographicSize(), bonus._cameraZoomAmount);
    EXPECT_NEAR(zoom->Owner().GetTransform().Position().y, at.y + bonus._cameraMovementYAmount, 1e-5f);
    EXPECT_FLOAT_EQ(CounterAlpha(), 1);  // its fade waits for game time

    RunSeconds(0.9);  // the freeze is over: zoomed back, and the burst is about to come out
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_FLOAT_EQ(view->GetOrthographicSize(), size);
    EXPECT_NEAR(zoom->Owner().GetTransform().Position().y, at.y, 1e-5f);
    ASSERT_TRUE(w->loop.RunUntil([&] { return spawner->ActiveBallCount() > 1; }, 10));
    // The break's shake, stronger than a hit's, for the break's duration.
    auto* shake = camera->CameraShake();
    EXPECT_TRUE(shake->IsShaking());
    float largest = 0;
    for (int frame = 0; frame < 6; ++frame) {
        w->loop.RunFrames(1);
        largest = std::max({largest, std::abs(ShakeOffset().x), std::abs(ShakeOffset().y)});
    }
    const auto& settings = w->Settings();
    EXPECT_GT(largest, settings.BonusCollisionShakeStrenght());
    EXPECT_LE(largest, settings.BonusBreakShakeStrenght() + 1e-5f);
    RunSeconds(0.3);
    EXPECT_NEAR(CounterAlpha(), 0.15f, 1e-3f);  // faded while broken

    ASSERT_TRUE(w->loop.RunUntil([&] { return !bonus.IsBroken(); }, 5 * kFramesPerSecond));
    RunSeconds(0.3);
    EXPECT_FLOAT_EQ(CounterAlpha(), 1);  // it appeared again
}

// A gate sounds at most once per cooldown (0.1 s of game time), but multiplies every ball.
TEST_F(BonusEffectsTest, TwoBallsAGateApartOnlyAFewHundredthsPlayOneGateSound) {
    auto& gate = Gate(2);
    const SoundCollection& sound = AudioManager::Instance()->pachinkoMultiplierSound;
    RunSeconds(0.5);  // past the first cooldown of the run
    auto first = SpawnBall();
    auto second = SpawnBall();
    auto third = SpawnBall();
    Pass(gate, first);
    EXPECT_EQ(Playing(sound), 1);
    RunSeconds(0.05);
    Pass(gate, second);
    EXPECT_EQ(spawner->ActiveBallCount(), 5);  // both multiplied
    EXPECT_EQ(Playing(sound), 1);              // one gate sound
    RunSeconds(0.05);
    Pass(gate, third);  // 0.1 s after the sound: it plays again
    EXPECT_EQ(Playing(sound), 2);
}

}  // namespace
}  // namespace game
