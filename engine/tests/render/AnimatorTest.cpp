// The animator's parameters and effects, and the clip animation player: triggers run their effect
// once and are consumed, bool effects run while true and are undone when false, unknown
// parameters warn once, and nothing runs after the object is destroyed.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"
#include "engine/render/Animator.h"
#include "engine/render/ClipAnimation.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestLoop.h"

namespace engine::render {
namespace {

const int kBounce = Animator::StringToHash("Bounce");
const int kIsWalking = Animator::StringToHash("IsWalking");

// Counts a callback effect's starts (progress 0), steps and ends.
struct Probe {
    int starts = 0;
    int steps = 0;
    int ends = 0;
    Effect Make(float duration) {
        return Effect::Callback(
            duration,
            [this](float progress) {
                ++steps;
                if (progress == 0) ++starts;
            },
            [this] { ++ends; });
    }
};

class AnimatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        object = loop.GetScene().CreateObject("Counter");
        object->GetTransform().SetLocalScale({2, 2, 1});
        sprite = object->AddComponent<SpriteRenderer>();
        animator = object->AddComponent<Animator>();
        loop.RunFrames(1);
    }
    void TearDown() override { loop.GetScene().Clear(); }

    Vec3 Scale() const { return object->GetTransform().LocalScale(); }

    testkit::TestLoop loop;
    Handle<SceneObject> object;
    Handle<SpriteRenderer> sprite;
    Handle<Animator> animator;
};

TEST_F(AnimatorTest, Hello) {
    static const int kBreak = Animator::StringToHash("Break");
    animator->OnTrigger(kBreak, Effect::Fade(0, 0.25f));
    animator->SetTrigger(kBreak);  // the fade starts in this frame's late per-frame hook
    loop.RunFrames(16);
    EXPECT_FLOAT_EQ(sprite->GetColor().a, 0);
    EXPECT_FALSE(animator->IsTriggerSet(kBreak));
}

TEST_F(AnimatorTest, StringToHashIsStableAndNamesAndIdsAreInterchangeable) {
    EXPECT_EQ(Animator::StringToHash("Bounce"), kBounce);
    EXPECT_NE(Animator::StringToHash("Break"), Animator::StringToHash("Appear"));
    animator->AddBool("IsDead");
    animator->SetBool(Animator::StringToHash("IsDead"), true);
    EXPECT_TRUE(animator->GetBool("IsDead"));
}

TEST_F(AnimatorTest, ATriggerRunsItsEffectOnceAndIsConsumed) {
    Probe probe;
    animator->OnTrigger(kBounce, probe.Make(0.1f));
    animator->SetTrigger(kBounce);
    animator->SetTrigger(kBounce);  // set twice before it is consumed: still one run
    EXPECT_TRUE(animator->IsTriggerSet(kBounce));
    loop.RunFrames(1);
    EXPECT_FALSE(animator->IsTriggerSet(kBounce));
    loop.RunFrames(30);
    EXPECT_EQ(probe.starts, 1);
    EXPECT_EQ(probe.ends, 1);
    EXPECT_EQ(animator->PlayingCount(), 0);

    animator->SetTrigger("Bounce");
    animator->ResetTrigger("Bounce");  // withdrawn before the animator saw it
    loop.RunFrames(2);
    EXPECT_EQ(probe.starts, 1);
    animator->SetTrigger("Bounce");
    loop.RunFrames(2);
    EXPECT_EQ(probe.starts, 2);
}

TEST_F(AnimatorTest, SquashPunchesTheScaleAndARepeatStartsFromRest) {
    animator->OnTrigger(kBounce, Effect::Squash({0.5f, -0.5f}, 0.5f));
    animator->SetTrigger(kBounce);
    loop.RunFrames(8);
    EXPECT_GT(Scale().x, 2.1f);  // stretched sideways, squashed upwards
    EXPECT_LT(Scale().y, 1.9f);
    animator->SetTrigger(kBounce);  // mid-punch
    loop.RunFrames(40);
    EXPECT_EQ(Scale(), (Vec3{2, 2, 1}));
}

TEST_F(AnimatorTest, FlashFadeAndSwapsActOnEveryRendererOfTheObject) {
    auto child = loop.GetScene().CreateObject("Child", object);
    auto childSprite = child->AddComponent<SpriteRenderer>();
    const Color previousFlash{0, 0, 1, 0.2f};
    sprite->SetFlashColor(previousFlash);
    auto other = std::make_shared<Sprite>();
    animator->OnTrigger("Hurt", Effect::Flash({1, 0, 0, 1}, 0.2f));
    animator->OnTrigger("Die", Effect::SpriteSwap(other));
    animator->OnTrigger("Die", Effect::Fade(0.25f, 0.1f));
    animator->OnTrigger("Tint", Effect::ColorSwap({0, 1, 0, 1}).On(childSprite));

    animator->SetTrigger("Hurt");
    loop.RunFrames(2);
    EXPECT_GT(sprite->GetFlashColor().a, 0.5f);
    EXPECT_EQ(sprite->GetFlashColor().r, 1);
    EXPECT_GT(childSprite->GetFlashColor().a, 0.5f);
    loop.RunFrames(12);
    EXPECT_EQ(sprite->GetFlashColor(), previousFlash);  // the flash ends where it began
    EXPECT_EQ(childSprite->GetFlashColor(), Color::Clear());

    animator->SetTrigger("Die");
    loop.RunFrames(10);
    EXPECT_EQ(sprite->GetSprite(), other);  // swaps and fades stay
    EXPECT_FLOAT_EQ(sprite->GetColor().a, 0.25f);
    EXPECT_FLOAT_EQ(childSprite->GetColor().a, 0.25f);

    animator->SetTrigger("Tint");
    loop.RunFrames(1);
    EXPECT_EQ(childSprite->GetColor(), (Color{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(sprite->GetColor().g, 1);  // only the chosen renderer
    EXPECT_FLOAT_EQ(sprite->GetColor().r, 1);
}

TEST_F(AnimatorTest, ABoolEffectRunsWhileTrueAndIsUndoneWhenFalse) {
    Probe probe;
    animator->WhileBool(kIsWalking, Effect::Squash({0.2f, -0.2f}, 0.25f));
    animator->WhileBool(kIsWalking, probe.Make(0.25f));
    animator->WhileBool("IsDead", Effect::ColorSwap({0.3f, 0.3f, 0.3f, 1}));

    animator->SetBool(kIsWalking, true);
    loop.RunFrames(50);  // three rounds of 0.25 s and more
    EXPECT_GE(probe.starts, 3);
    EXPECT_EQ(probe.ends, 0);
    EXPECT_NE(Scale(), (Vec3{2, 2, 1}));  // still punching after its first round
    animator->SetBool(kIsWalking, false);
    EXPECT_EQ(Scale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(probe.ends, 1);
    int steps = probe.steps;
    loop.RunFrames(20);
    EXPECT_EQ(probe.steps, steps);
    EXPECT_EQ(Scale(), (Vec3{2, 2, 1}));

    animator->SetBool("IsDead", true);
    loop.RunFrames(30);
    EXPECT_EQ(sprite->GetColor(), (Color{0.3f, 0.3f, 0.3f, 1}));  // held
    animator->SetBool("IsDead", false);
    EXPECT_EQ(sprite->GetColor(), Color::White());
}

TEST_F(AnimatorTest, ATriggerEffectPreemptsABoolEffectOfItsKindWhichThenResumes) {
    animator->WhileBool(kIsWalking, Effect::Squash({0.2f, -0.2f}, 0.25f));
    animator->OnTrigger("Attack", Effect::Squash({-0.4f, 0.4f}, 0.2f));
    animator->SetBool(kIsWalking, true);
    loop.RunFrames(5);
    animator->SetTrigger("Attack");
    loop.RunFrames(3);
    EXPECT_LT(Scale().x, 2);  // the attack's punch, not the walk's
    loop.RunFrames(12);       // the attack is over: walking again
    animator->SetBool(kIsWalking, false);
    EXPECT_EQ(Scale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(animator->PlayingCount(), 0);
}

TEST_F(AnimatorTest, AnAnimatorIdleForLongStillAnswersEveryChange) {
    // Idle animators skip their late hook's work; each kind of change must still reach them.
    Probe onTrigger, onBool;
    animator->OnTrigger(kBounce, onTrigger.Make(0.1f));
    animator->WhileBool(kIsWalking, onBool.Make(0.1f));
    loop.RunFrames(30);
    animator->SetTrigger(kBounce);
    loop.RunFrames(1);
    EXPECT_EQ(onTrigger.starts, 1);
    loop.RunFrames(30);
    animator->SetBool(kIsWalking, true);
    loop.RunFrames(1);
    EXPECT_EQ(onBool.starts, 1);
    // Hidden while true and shown again after idle frames: the bool's effect starts again.
    object->SetActive(false);
    loop.RunFrames(5);
    object->SetActive(true);
    loop.RunFrames(1);
    EXPECT_EQ(onBool.starts, 2);
    // A bool declared true starts its effect without any other change.
    static const int kGlowing = Animator::StringToHash("Glowing");
    Probe declared;
    animator->SetBool(kIsWalking, false);
    loop.RunFrames(10);
    animator->AddBool(kGlowing, true).WhileBool(kGlowing, declared.Make(0.1f));
    loop.RunFrames(1);
    EXPECT_EQ(declared.starts, 1);
}

TEST_F(AnimatorTest, EffectsHoldAtTimeScaleZeroUnlessOnRealTime) {
    animator->OnTrigger(kBounce, Effect::Fade(0, 0.2f));
    loop.RunFrames(1);
    Time::SetTimeScale(0);
    animator->SetTrigger(kBounce);
    loop.RunFrames(30);
    EXPECT_FLOAT_EQ(sprite->GetColor().a, 1);
    EXPECT_EQ(animator->PlayingCount(), 1);
    animator->SetUnscaledTime(true);
    loop.RunFrames(13);
    EXPECT_FLOAT_EQ(sprite->GetColor().a, 0);
    Time::SetTimeScale(1);
}

// A real-time effect plays on while the game is paused, beside a game-time one that holds.
TEST_F(AnimatorTest, AnEffectInRealTimePlaysWhileTheGameIsPaused) {
    static const int kDie = Animator::StringToHash("Die");
    Probe held;
    animator->OnTrigger(kDie, held.Make(0.2f)).OnTrigger(kDie, Effect::Fade(0, 0.2f).InRealTime());
    Time::SetTimeScale(0);
    animator->SetTrigger(kDie);
    loop.RunFrames(13);
    EXPECT_FLOAT_EQ(sprite->GetColor().a, 0);
    EXPECT_EQ(held.ends, 0);
    EXPECT_EQ(animator->PlayingCount(), 1);
    Time::SetTimeScale(1);
    loop.RunFrames(13);
    EXPECT_EQ(held.ends, 1);
}

TEST_F(AnimatorTest, UnknownOrMismatchedParametersAreIgnoredWithOneWarningEach) {
    animator->AddBool("IsDead");
    animator->AddTrigger("Hurt");
    log::ScopedLogCapture capture;
    animator->SetBool("Nope", true);
    animator->SetBool("Nope", false);
    animator->SetTrigger("Nope");
    EXPECT_FALSE(animator->GetBool("Nope"));
    animator->SetTrigger("IsDead");  // a bool, not a trigger
    animator->SetTrigger("IsDead");
    animator->SetBool("Hurt", true);
    loop.RunFrames(2);
    auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(capture.Contains(log::LogType::Warning, "'Nope'"));
    EXPECT_TRUE(capture.Contains(log::LogType::Warning, "'IsDead', it is a bool"));
    EXPECT_TRUE(capture.Contains(log::LogType::Warning, "'Hurt', it is a trigger"));
    EXPECT_TRUE(capture.Contains(log::LogType::Warning, "'Counter'"));
    EXPECT_FALSE(animator->GetBool("IsDead"));
    EXPECT_THROW(animator->WhileBool("Hurt", Effect::Wait(1)), std::invalid_argument);
}

TEST_F(AnimatorTest, NothingRunsAfterTheObjectIsDestroyed) {
    Probe triggered, held;
    animator->OnTrigger(kBounce, triggered.Make(1));
    animator->WhileBool(kIsWalking, held.Make(1));
    animator->SetTrigger(kBounce);
    animator->SetBool(kIsWalking, true);
    loop.RunFrames(3);
    ASSERT_EQ(triggered.starts, 1);
    ASSERT_EQ(held.starts, 1);
    loop.GetScene().Destroy(object);
    loop.RunFrames(1);  // the last update of the object, then its destruction
    int triggeredSteps = triggered.steps, heldSteps = held.steps;
    loop.RunFrames(90);
    EXPECT_FALSE(animator.IsAlive());
    EXPECT_EQ(triggered.steps, triggeredSteps);
    EXPECT_EQ(held.steps, heldSteps);
    EXPECT_EQ(triggered.ends + held.ends, 0);
}

TEST_F(AnimatorTest, AnEffectThatHidesItsOwnObjectEndsSafelyAndStartsAgainWhenShown) {
    int steps = 0, ends = 0;
    // Common in game code: a death effect whose step or end hides the object it plays on.
    animator->OnTrigger(kBounce, Effect::Callback(
                                     0.05f,
                                     [&](float progress) {
                                         ++steps;
                                         if (progress == 1) object->SetActive(false);  // its last step
                                     },
                                     [&] { ++ends; }));
    animator->SetTrigger(kBounce);
    loop.RunFrames(10);
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(animator->PlayingCount(), 0);
    const int stepsWhenHidden = steps;
    loop.RunFrames(10);
    EXPECT_EQ(steps, stepsWhenHidden);
    object->SetActive(true);
    animator->SetTrigger(kBounce);
    loop.RunFrames(10);
    EXPECT_GT(steps, stepsWhenHidden);
    EXPECT_LE(ends, 2);
}

TEST_F(AnimatorTest, ClipAnimationHello) {
    auto clip = object->AddComponent<ClipAnimation>();
    clip->SetClip(MakeClip("break", {Effect::Squash(), Effect::Fade(0, 0.1f)}));
    clip->Play();
    EXPECT_TRUE(clip->IsPlaying());
    loop.RunFrames(25);  // 0.25 s of squash, then 0.1 s of fade
    EXPECT_FALSE(clip->IsPlaying());
    EXPECT_FLOAT_EQ(sprite->GetColor().a, 0);
    EXPECT_EQ(Scale(), (Vec3{2, 2, 1}));
}

TEST(ClipAnimationTest, StepsRunInOrderAndEndOnTime) {
    testkit::TestLoop loop(0.05f);
    auto object = loop.GetScene().CreateObject("Peg");
    auto sprite = object->AddComponent<SpriteRenderer>();
    auto clip = object->AddComponent<ClipAnimation>();
    std::vector<int> order;
    auto mark = [&order](int step) {
        return Effect::Callback(0.07f, [&order, step](float) { order.push_back(step); });
    };
    clip->SetClip(MakeClip("appear", {Effect::ColorSwap({1, 0, 0, 1}), mark(1), mark(2)}));
    clip->Play();
    EXPECT_EQ(sprite->GetColor(), (Color{1, 0, 0, 1}));  // a zero-length step applies at once
    // 0.14 s of steps in 0.05 s frames: the time step 1 leaves goes to step 2, so three frames do.
    loop.RunFrames(3);
    EXPECT_FALSE(clip->IsPlaying());
    ASSERT_FALSE(order.empty());
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order.back(), 2);
}

TEST(ClipAnimationTest, PlayRestartsStopSettlesAndDestructionEndsIt) {
    testkit::TestLoop loop;
    auto object = loop.GetScene().CreateObject("Bucket");
    auto clip = object->AddComponent<ClipAnimation>();
    clip->Play();  // no clip: nothing
    EXPECT_FALSE(clip->IsPlaying());

    Probe probe;
    clip->SetClip(MakeClip("bounce", {Effect::Squash({0.5f, 0.5f}, 0.5f), probe.Make(1)}));
    clip->Play();
    loop.RunFrames(5);
    EXPECT_NE(object->GetTransform().LocalScale(), (Vec3{1, 1, 1}));
    clip->Play();  // from the start: the squash starts from rest again
    loop.RunFrames(5);
    clip->Stop();
    EXPECT_FALSE(clip->IsPlaying());
    EXPECT_EQ(object->GetTransform().LocalScale(), (Vec3{1, 1, 1}));

    clip->Play();
    loop.RunFrames(35);  // into the callback step
    ASSERT_EQ(probe.starts, 1);
    loop.GetScene().Destroy(object);
    loop.RunFrames(1);
    int steps = probe.steps;
    loop.RunFrames(60);
    EXPECT_EQ(probe.steps, steps);
    EXPECT_EQ(probe.ends, 0);
}

// A clip's real-time step runs while the game is paused; the game-time step after it waits.
TEST(ClipAnimationTest, ARealTimeStepRunsWhileTheGameIsPausedAndTheNextWaits) {
    testkit::TestLoop loop(0.05f);
    auto object = loop.GetScene().CreateObject("Banner");
    auto sprite = object->AddComponent<SpriteRenderer>();
    auto clip = object->AddComponent<ClipAnimation>();
    clip->SetClip(MakeClip("fall", {Effect::Fade(0.5f, 0.1f).InRealTime(), Effect::Fade(0, 0.1f)}));
    Time::SetTimeScale(0);
    clip->Play();
    loop.RunFrames(4);
    EXPECT_FLOAT_EQ(sprite->GetColor().a, 0.5f);
    EXPECT_TRUE(clip->IsPlaying());
    Time::SetTimeScale(1);
    loop.RunFrames(2);
    EXPECT_FLOAT_EQ(sprite->GetColor().a, 0);
    EXPECT_FALSE(clip->IsPlaying());
}

// A step's callback may restart, stop or end its own clip: the playback it runs in outlives the call.
TEST(ClipAnimationTest, CallbacksMayRestartOrStopTheClipTheyRunIn) {
    testkit::TestLoop loop(0.05f);
    auto object = loop.GetScene().CreateObject("Number");
    auto clip = object->AddComponent<ClipAnimation>();
    enum class Action { Play, Stop, PlayOnEnd, ClearScene };
    for (Action action : {Action::Play, Action::Stop, Action::PlayOnEnd, Action::ClearScene}) {
        int steps = 0, ends = 0, acted = 0;
        auto act = [&] {
            if (acted > 0) return;
            ++acted;
            if (action == Action::Stop) clip->Stop();
            if (action == Action::Play || action == Action::PlayOnEnd) clip->Play();
            if (action == Action::ClearScene) loop.GetScene().Clear();
        };
        clip->SetClip(MakeClip("rise", {Effect::Callback(
                                            0.1f,
                                            [&](float p) {
                                                ++steps;
                                                if (p > 0.4f && action != Action::PlayOnEnd) act();
                                            },
                                            [&] {
                                                ++ends;
                                                if (action == Action::PlayOnEnd) act();
                                            }),
                                        Effect::Wait(0.1f)}));
        clip->Play();
        loop.RunFrames(10);
        EXPECT_EQ(acted, 1) << static_cast<int>(action);
        EXPECT_GT(steps, 2) << static_cast<int>(action);
        if (action == Action::ClearScene) break;
        EXPECT_FALSE(clip->IsPlaying()) << static_cast<int>(action);
        // Stop ends the step once; a restart ends it once and plays it again to its end.
        EXPECT_EQ(ends, action == Action::Stop ? 1 : 2) << static_cast<int>(action);
    }
}

}  // namespace
}  // namespace engine::render
