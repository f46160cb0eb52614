#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"
#include "engine/testing/TestLoop.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

using namespace engine;
using namespace engine::tween;

namespace {

// A frame loop with a tween manager on it.
struct TweenLoop {
    // The manager is built from the loop, so loop must stay declared before tweens. Members are
    // destroyed in reverse order, which also ends the manager while its loop still exists.
    explicit TweenLoop(float step = 1.0f / 60.0f) : loop(step), tweens(loop.Loop()) {}
    testkit::TestLoop loop;
    TweenManager tweens;

    void RunFrames(int frames) { loop.RunFrames(frames); }
    // Frames until `tween` is no longer active; -1 when it still is after `maxFrames`.
    int FramesUntilDone(const Tween& tween, int maxFrames = 600) {
        // A frame runs before each check, so the result counts from 1: a tween that ends in the
        // very next frame gives 1, and so does one that was already over.
        for (int i = 1; i <= maxFrames; ++i) {
            loop.RunFrames(1);
            if (!tween.IsActive()) return i;
        }
        return -1;
    }
};

// Where an awaited tween ended up.
enum class Outcome { Pending, Completed, Cancelled };

// The coroutine keeps its own copies of the tween and token but only a reference to outcome, so
// outcome must outlive the returned task. The caller must also hold on to that task while it
// waits. An exception other than the cancellation is not caught here.
tasks::Task<void> Watch(Tween tween, tasks::CancellationToken token, TweenCancelBehaviour onCancel,
                        Outcome& outcome) {
    try {
        co_await tween.AwaitCompletion(token, onCancel);
        outcome = Outcome::Completed;
    } catch (const tasks::OperationCanceledException&) {
        outcome = Outcome::Cancelled;
    }
}

// Both lambdas hold value by reference, so it must live as long as the tween can still be stepped.
// Linear easing makes the value follow elapsed time directly: towards 1 over 1 s, two frames of
// 0.125 s give 0.25.
Tween LinearFloat(float& value, float end, float duration) {
    return To<float>([&value] { return value; }, [&value](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear);
}

}  // namespace

TEST(Tween, Hello) {
    TweenLoop world;
    float opacity = 0;
    // Fade an opacity to 1 over 0.3 s of real time and wait for it.
    Tween fade = To<float>([&] { return opacity; }, [&](float v) { opacity = v; }, 1.f, 0.3f)
                     .SetTimeMode(TimeMode::Realtime);
    Outcome outcome = Outcome::Pending;
    // The empty token is never cancelled, so the wait can end only through the tween itself.
    auto watcher = Watch(fade, {}, TweenCancelBehaviour::Kill, outcome);
    // 18 frames of 1/60 s are exactly the 0.3 s of the fade.
    world.RunFrames(18);
    EXPECT_EQ(outcome, Outcome::Completed);
    EXPECT_EQ(opacity, 1.f);
    EXPECT_FALSE(fade.IsActive());
}

// One row of the table: a tween of this duration and time mode, run under this time scale, must
// end on the expected frame.
struct DurationCase {
    TimeMode mode;
    float timeScale;
    float duration;
    int expectedFrames;  // -1: never
};

class TweenDuration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(TweenDuration, EndsAfterItsDurationOfItsOwnTime) {
    const DurationCase& c = GetParam();
    TweenLoop world;
    Time::SetTimeScale(c.timeScale);
    float value = 0;
    Tween tween = LinearFloat(value, 1.f, c.duration).SetTimeMode(c.mode);
    // The limit of 200 frames is far above the longest finite row, 36, so -1 means the tween is
    // held and not merely slow.
    int frames = world.FramesUntilDone(tween, 200);
    EXPECT_EQ(frames, c.expectedFrames);
    if (c.expectedFrames > 0) {
        EXPECT_EQ(value, 1.f);
        // IsComplete still answers after the tween has gone inactive, which tells a tween that
        // reached its end from one that was killed.
        EXPECT_TRUE(tween.IsComplete());
    } else {
        EXPECT_EQ(value, 0.f);  // held at its start
    }
}

// Scaled frames advance by 1/60 s times the scale: at 0.5 that is 1/120 s, so 0.3 s takes 36
// frames, and at 2 it takes 9. Realtime rows stay at 18 whatever the scale. A duration of 0 still
// needs one frame, because the tween ends at its first step and not when it is created.
INSTANTIATE_TEST_SUITE_P(Table, TweenDuration,
                         ::testing::Values(DurationCase{TimeMode::Scaled, 1, 0.3f, 18},
                                           DurationCase{TimeMode::Realtime, 1, 0.3f, 18},
                                           DurationCase{TimeMode::Scaled, 0.5f, 0.3f, 36},
                                           DurationCase{TimeMode::Realtime, 0.5f, 0.3f, 18},
                                           DurationCase{TimeMode::Scaled, 2, 0.3f, 9},
                                           DurationCase{TimeMode::Scaled, 0, 0.3f, -1},
                                           DurationCase{TimeMode::Realtime, 0, 0.3f, 18},
                                           DurationCase{TimeMode::Scaled, 1, 0, 1}));

TEST(Tween, TimeScaleZeroHoldsOnlyScaledTweens) {
    TweenLoop world;
    float scaled = 0, realtime = 0;
    // No time mode is set here, so this also pins down that tweens follow scaled time by default.
    Tween a = LinearFloat(scaled, 1.f, 0.5f);
    Tween b = LinearFloat(realtime, 1.f, 0.5f).SetTimeMode(TimeMode::Realtime);
    world.RunFrames(6);  // 0.1 s
    Time::SetTimeScale(0);
    float heldAt = scaled;
    // Together with the 6 frames before the pause this makes 36, more than the 30 that the
    // realtime tween needs for its 0.5 s.
    world.RunFrames(30);
    EXPECT_FLOAT_EQ(scaled, heldAt);
    EXPECT_TRUE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_EQ(realtime, 1.f);
    Time::SetTimeScale(1);
    EXPECT_EQ(world.FramesUntilDone(a), 24);  // the remaining 0.4 s
}

TEST(Tween, LoopsRestartOrGoBackAndForth) {
    struct Case {
        LoopType type;
        std::vector<float> values;  // after each frame of 0.125 s, round of 0.5 s
    };
    // Each frame covers a quarter of a round. The types differ at the boundary on frame 4: a yoyo
    // shows 1 there, while a restart already shows 0, the start of the next round. On frame 8 no
    // round follows, so the restart stays at 1.
    for (const Case& c : {Case{LoopType::Yoyo, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0}},
                          Case{LoopType::Restart, {0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 1}}}) {
        SCOPED_TRACE(std::string(EnumName(c.type)));
        TweenLoop world(0.125f);
        float value = 0;
        int rounds = 0;
        Tween tween = LinearFloat(value, 1.f, 0.5f).SetLoops(2, c.type).OnComplete([&] { ++rounds; });
        EXPECT_DOUBLE_EQ(tween.TotalDuration(), 1.0);
        std::vector<float> seen;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            world.RunFrames(1);
            seen.push_back(value);
        }
        EXPECT_EQ(seen, c.values);
        EXPECT_TRUE(tween.IsComplete());
        // OnComplete fires once for the whole tween, not once per loop, so the counter ends at 1
        // after two rounds.
        EXPECT_EQ(rounds, 1);
    }
}

TEST(Tween, EndlessYoyoKeepsGoingUntilKilled) {
    TweenLoop world(0.125f);
    float value = 0;
    Tween tween = LinearFloat(value, 1.f, 0.5f).SetLoops(-1, LoopType::Yoyo);
    // 30 frames are 3.75 s, or 7.5 rounds of 0.5 s. Halfway back from 1 the value is 0.5.
    world.RunFrames(4 * 7 + 2);  // seven rounds and a half: the eighth runs backwards
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FLOAT_EQ(value, 0.5f);
    // An endless tween has no final round, so Complete goes to the end of the current one. That
    // round runs backwards, which makes its end 0 and not 1.
    tween.Complete();  // ends the round it is in
    EXPECT_EQ(value, 0.f);
    EXPECT_TRUE(tween.IsComplete());
}

TEST(Tween, KillStopsWhereItStandsOrCompletes) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "complete" : "where it stands");
        TweenLoop world(0.125f);
        float value = 0;
        int completions = 0, kills = 0;
        Tween tween =
            LinearFloat(value, 1.f, 1.f).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
        Outcome outcome = Outcome::Pending;
        auto watcher = Watch(tween, {}, TweenCancelBehaviour::Kill, outcome);
        world.RunFrames(2);
        // No frame runs between this call and the checks below, so Kill itself must set the value,
        // fire the callbacks and resume the awaiting coroutine. OnKill fires once on either path,
        // also when the tween completes first.
        tween.Kill(complete);
        EXPECT_EQ(value, complete ? 1.f : 0.25f);
        EXPECT_EQ(completions, complete ? 1 : 0);
        EXPECT_EQ(kills, 1);
        EXPECT_EQ(tween.IsComplete(), complete);
        EXPECT_EQ(outcome, complete ? Outcome::Completed : Outcome::Cancelled);
        world.RunFrames(4);
        EXPECT_EQ(value, complete ? 1.f : 0.25f);  // never applies again
        tween.Kill(true);                          // a dead tween stays dead
        EXPECT_EQ(kills, 1);
        EXPECT_EQ(world.tweens.ActiveCount(), 0u);
    }
}

TEST(Tween, AwaitWithACancelledToken) {
    struct Case {
        TweenCancelBehaviour behaviour;
        bool cancelBeforeAwait;
        float valueAfterCancel;
        float valueAtTheEnd;
    };
    // The tween stands at 0.25 when the token is cancelled. Kill leaves it there, Complete jumps
    // to 1 at once, and KeepRunning ends only the wait, so the value goes on to 1 in later frames.
    for (const Case& c : {Case{TweenCancelBehaviour::Kill, false, 0.25f, 0.25f},
                          Case{TweenCancelBehaviour::Kill, true, 0.25f, 0.25f},
                          Case{TweenCancelBehaviour::Complete, false, 1.f, 1.f},
                          Case{TweenCancelBehaviour::KeepRunning, false, 0.25f, 1.f}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.behaviour)) + (c.cancelBeforeAwait ? " early" : ""));
        TweenLoop world(0.125f);
        float value = 0;
        Tween tween = LinearFloat(value, 1.f, 1.f);
        world.RunFrames(2);
        tasks::CancellationTokenSource source;
        // In the early case the token is already cancelled when the await begins, and the Cancel
        // further down merely repeats it. The result must match cancelling during the wait.
        if (c.cancelBeforeAwait) source.Cancel();
        Outcome outcome = Outcome::Pending;
        auto watcher = Watch(tween, source.Token(), c.behaviour, outcome);
        source.Cancel();
        EXPECT_EQ(outcome, Outcome::Cancelled);  // the wait always ends as cancelled
        EXPECT_EQ(value, c.valueAfterCancel);
        // 10 frames are 1.25 s, enough for the 0.75 s that a tween kept running still has to go.
        world.RunFrames(10);
        EXPECT_EQ(value, c.valueAtTheEnd);
    }
}

TEST(Tween, DiesWithItsOwner) {
    TweenLoop world(0.125f);
    auto object = world.loop.GetScene().CreateObject("target");
    Tween move = LocalMoveTo(object, Vec3{8, 0, 0}, 1.f).SetEase(Ease::Linear);
    // A custom tween tied to a component handle of the same object.
    struct Marker : Component {};
    Handle<Marker> marker = object->AddComponent<Marker>();
    float value = 0;
    // A tween on a plain float knows nothing of the object, so its lifetime has to be tied to the
    // marker explicitly.
    Tween custom = LinearFloat(value, 1.f, 1.f).SetOwner(marker);
    int kills = 0;
    custom.OnKill([&] { ++kills; });
    Outcome outcome = Outcome::Pending;
    auto watcher = Watch(move, {}, TweenCancelBehaviour::Kill, outcome);

    world.RunFrames(2);
    EXPECT_FLOAT_EQ(object->GetTransform().LocalPosition().x, 2.f);
    // Destruction waits for the end of the frame, so both tweens still step in the next one. The
    // custom value therefore reaches 3 * 0.125 = 0.375 before its owner is gone.
    world.loop.GetScene().Destroy(object);
    world.RunFrames(1);  // destroyed at the end of this frame
    custom.Complete();   // its owner is gone: it dies without touching its target again
    EXPECT_FALSE(custom.IsComplete());
    world.RunFrames(1);  // the other notices at its next step
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(custom.IsActive());
    EXPECT_FALSE(move.IsComplete());
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(outcome, Outcome::Cancelled);
    EXPECT_FLOAT_EQ(value, 0.375f);  // applied in the frame of the destruction, never after
    EXPECT_EQ(world.tweens.ActiveCount(), 0u);
}

TEST(Tween, SequenceEndsOnTimeAndPassesUnusedTimeOn) {
    TweenLoop world(0.125f);
    float a = 0, b = 0, c = 0;
    std::vector<std::string> calls;
    // Append places a child after what is there and Join starts it together with the last appended
    // one: a runs 0 to 0.3, b 0.3 to 0.5 and c 0.3 to 0.4. The shorter c does not pull the end
    // forward, so the appended callback sits at 0.5. InsertCallback takes a time from the start of
    // the sequence, whatever the order of the calls.
    Sequence sequence = Sequence::Create()
                            .Append(LinearFloat(a, 1.f, 0.3f))
                            .Append(LinearFloat(b, 1.f, 0.2f))
                            .Join(LinearFloat(c, 1.f, 0.1f))
                            .AppendCallback([&] { calls.push_back("end"); })
                            .InsertCallback(0.3f, [&] { calls.push_back("second"); })
                            .OnComplete([&] { calls.push_back("complete"); });
    EXPECT_DOUBLE_EQ(sequence.TotalDuration(), 0.5);
    world.RunFrames(2);
    EXPECT_EQ(b, 0.f);
    EXPECT_EQ(c, 0.f);
    world.RunFrames(1);  // 0.375: the first ended at 0.3; the rest of the frame went to the next two
    EXPECT_EQ(a, 1.f);
    // The third frame passes 0.3 by 0.075 s, which gives b 0.075 / 0.2 = 0.375 and c 0.075 / 0.1 =
    // 0.75.
    EXPECT_NEAR(b, 0.075f / 0.2f, 1e-5);
    EXPECT_NEAR(c, 0.75f, 1e-5);
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
    EXPECT_EQ(world.FramesUntilDone(sequence), 1);  // 0.5 exactly: four frames in all
    EXPECT_EQ(b, 1.f);
    EXPECT_EQ(c, 1.f);
    // A callback placed at the very end still runs before the sequence reports completion.
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "end", "complete"}));
}

TEST(Tween, SequenceChildrenStartFromTheValueOfTheirTurn) {
    // 0 -> 1, then back to 0, looped twice; played backwards the path is the same.
    for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
        SCOPED_TRACE(std::string(EnumName(type)));
        TweenLoop world(0.125f);
        float value = 0;
        int ends = 0;
        // The second child must read its start value when its turn comes. Read at creation it
        // would be 0, and the way from 0 to 0 would never show the descent from 1.
        Sequence sequence = Sequence::Create()
                                .Append(LinearFloat(value, 1.f, 0.5f))
                                .Append(LinearFloat(value, 0.f, 0.5f))
                                .AppendCallback([&] { ++ends; })
                                .SetLoops(2, type);
        std::vector<float> seen;
        for (int i = 0; i < 16; ++i) {
            world.RunFrames(1);
            seen.push_back(value);
        }
        EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f,
                                            1, 0.75f, 0.5f, 0.25f, 0}));
        EXPECT_TRUE(sequence.IsComplete());
        // The end callback is passed going forwards only: twice when restarting, once for a yoyo.
        EXPECT_EQ(ends, type == LoopType::Restart ? 2 : 1);
    }
}

TEST(Tween, RealtimeSequenceRunsThroughAPause) {
    TweenLoop world;
    Time::SetTimeScale(0);
    float value = 0;
    bool done = false;
    // The child tween keeps the default scaled mode, yet it runs at time scale 0: the mode of the
    // sequence decides for what is nested in it. The interval and the tween make 0.3 s, or 18
    // frames.
    Sequence sequence = Sequence::Create()
                            .AppendInterval(0.1f)
                            .Append(LinearFloat(value, 1.f, 0.2f))
                            .SetTimeMode(TimeMode::Realtime)
                            .OnComplete([&] { done = true; });
    EXPECT_EQ(world.FramesUntilDone(sequence), 18);
    EXPECT_TRUE(done);
    EXPECT_EQ(value, 1.f);
}

TEST(Tween, MisuseIsRefused) {
    {
        float value = 0;
        EXPECT_THROW(LinearFloat(value, 1.f, 1.f), std::logic_error);  // no manager
    }
    TweenLoop world;
    float value = 0;
    Tween started = LinearFloat(value, 1.f, 1.f);
    world.RunFrames(1);
    // A tween that has already stepped can no longer be nested.
    EXPECT_THROW(Sequence::Create().Append(started), std::logic_error);
    // An endless child is refused as well, since a sequence needs a finite length to place what
    // follows.
    EXPECT_THROW(Sequence::Create().Append(LinearFloat(value, 1.f, 1.f).SetLoops(-1)), std::logic_error);
    Tween child = LinearFloat(value, 1.f, 1.f);
    Sequence first = Sequence::Create().Append(child);
    // A tween belongs to one sequence at most, and first already holds this one.
    EXPECT_THROW(Sequence::Create().Append(child), std::logic_error);
    world.RunFrames(1);
    // Once a sequence has begun to run, its timeline is closed to additions.
    EXPECT_THROW(first.AppendInterval(1), std::logic_error);
    // A default-constructed Sequence did not come from Create and cannot take children.
    EXPECT_THROW(Sequence().Append(Interval(1)), std::logic_error);
    // A nested tween is driven through its sequence only.
    child.Kill();
    EXPECT_TRUE(child.IsActive());
}

TEST(Tween, AThrowingSetterKillsOnlyItsTween) {
    TweenLoop world;
    log::ScopedLogCapture capture;
    float value = 0;
    // The exception must end this tween alone and reach the log, while the frame loop and the
    // other tween carry on.
    Tween bad =
        To<float>([] { return 0.f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.f, 1.f);
    Tween good = LinearFloat(value, 1.f, 0.1f);
    world.RunFrames(6);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_TRUE(good.IsComplete());
    EXPECT_TRUE(capture.Contains(log::LogType::Exception, "setter broke"));
}

TEST(Tween, PunchAndShakeComeBackToTheStart) {
    TweenLoop world;
    auto object = world.loop.GetScene().CreateObject("text");
    // A start away from the origin tells a return to the start from a reset to zero.
    object->GetTransform().SetLocalPosition(Vec3{3, 4, 0});
    Tween punch = PunchScale(object, Vec3{0.4f, 0.4f, 0.4f}, 0.3f, 0, 1).SetEase(Ease::Linear);
    float largest = 0;
    punch.OnUpdate([&] { largest = std::max(largest, object->GetTransform().LocalScale().x); });
    // Seeding before the shake is created makes its random path the same on each run.
    Random::Seed(7);
    Tween shake = ShakeLocalPosition(object, Vec3{8, 8, 0}, 0.5f, ShakeOptions{15, 90, false, true});
    float farthest = 0;
    shake.OnUpdate([&] {
        farthest =
            std::max(farthest, Vec2::Distance(object->GetTransform().LocalPosition().xy(), Vec2{3, 4}));
    });
    // 30 frames are the 0.5 s of the shake; the punch ends earlier, after 18.
    world.RunFrames(30);
    EXPECT_FALSE(punch.IsActive());
    EXPECT_FALSE(shake.IsActive());
    EXPECT_GT(largest, 1.1f);
    EXPECT_LE(largest, 1.4f);
    // The comparison is exact: the last step must restore the start without leaving a rounding
    // remainder.
    EXPECT_EQ(object->GetTransform().LocalScale(), (Vec3{1, 1, 1}));
    EXPECT_GT(farthest, 1.f);
    // A strength of 8 on both axes limits the length of the offset, not each axis by itself, which
    // would allow about 11.3 on the diagonal.
    EXPECT_LE(farthest, 8.f);
    EXPECT_EQ(object->GetTransform().LocalPosition(), (Vec3{3, 4, 0}));
}

TEST(Tween, ShutdownEndsPendingAwaits) {
    // Both variables stand outside the block because the coroutine writes outcome while the world
    // is being torn down, and the task is examined afterwards.
    Outcome outcome = Outcome::Pending;
    std::optional<tasks::Task<void>> watcher;
    {
        TweenLoop world;
        // This is destroyed before world, so the shutdown must cancel the tween without calling
        // its setter.
        float value = 0;
        Tween tween = LinearFloat(value, 1.f, 10.f);
        watcher.emplace(Watch(tween, {}, TweenCancelBehaviour::Kill, outcome));
        world.RunFrames(1);
    }
    EXPECT_EQ(outcome, Outcome::Cancelled);
    EXPECT_TRUE(watcher->IsCompleted());
}

TEST(Tween, KillingEveryTweenFromACallbackEndsThePassSafely) {
    TweenLoop world;
    float first = 0, second = 0, third = 0;
    Tween a = LinearFloat(first, 1.f, 0.05f);
    // Held by the manager alone, so killing them frees them.
    LinearFloat(second, 1.f, 1.f);
    LinearFloat(third, 1.f, 1.f);
    int completions = 0;
    // The first tween's end kills the rest while the pass is still walking them.
    a.OnComplete([&] {
        ++completions;
        world.tweens.KillAll(false);
    });
    world.RunFrames(10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(first, 1.f);
    EXPECT_EQ(world.tweens.ActiveCount(), 0u);
    const float heldAt = second;
    world.RunFrames(5);
    EXPECT_EQ(second, heldAt);
    EXPECT_LT(third, 1.f);
    // A tween made afterwards plays as usual.
    float later = 0;
    Tween d = LinearFloat(later, 1.f, 0.05f);
    world.RunFrames(10);
    EXPECT_EQ(later, 1.f);
}
