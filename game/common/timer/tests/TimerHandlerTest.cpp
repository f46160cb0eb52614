#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/DisposableStack.h"
#include "engine/core/Time.h"
#include "engine/testing/TestLoop.h"
#include "timer/TimerHandler.h"

namespace {

using game::TimerHandler;
using game::TimerId;
using game::TimerInfo;

// A running handler on a frame loop of `step` seconds. Run() comes before the first frame, so its
// inline first pass sees a delta of 0 and pass k of the timers is frame k. Unobserved task failures
// are collected instead of logged.
class TimerRig {
  public:
    explicit TimerRig(float step) : loop(step) {
        previous = engine::tasks::SetUnobservedExceptionHandler(
            [this](std::exception_ptr e) { unobserved.push_back(e); });
        handler->Initialize();
        handler->Run();
    }
    ~TimerRig() { engine::tasks::SetUnobservedExceptionHandler(previous); }

    // Runs one frame: one pass of the timers.
    void Pass(int count = 1) { loop.RunFrames(count); }

    engine::testkit::TestLoop loop;
    std::shared_ptr<TimerHandler> handler = std::make_shared<TimerHandler>();
    std::vector<std::exception_ptr> unobserved;
    engine::tasks::UnobservedExceptionHandler previous;
};

TimerInfo Finite(float timeRange, std::function<void()> onEnd) {
    return TimerInfo(false, 0, timeRange, nullptr, std::move(onEnd));
}

TEST(TimerHandler, Hello) {
    engine::testkit::TestLoop loop(0.25f);
    auto timers = std::make_shared<TimerHandler>();
    timers->Initialize();  // lists and a fresh id counter
    timers->Run();         // the update loop: one pass per frame from now on
    int ended = 0, ticks = 0;
    timers->AddTimer(TimerInfo(false, 0, 0.6f, nullptr, [&] { ++ended; }));       // once, after 0.6 s
    TimerId ticker = timers->AddTimer(TimerInfo(0.2f, [&](float) { ++ticks; }));  // every 0.2 s
    loop.RunFrames(4);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(ticks, 4);
    timers->RemoveTimer(ticker);
    loop.RunFrames(2);
    EXPECT_EQ(ticks, 4);
    timers->Dispose();  // the loop stops
}

TEST(TimerHandler, AFiniteTimerEndsOnceInThePassItDropsBelowZeroAndIsGoneInTheNext) {
    struct Case {
        float timeRange, step;
        int endPass;
    };
    const Case cases[] = {
        {1.0f, 0.4f, 3},   // left 0.6, 0.2, -0.2
        {0.5f, 0.25f, 3},  // exactly 0 after two passes is not below zero
        {0.0f, 0.4f, 1},
        {1.0f, 1.0f / 60.0f, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("range " + std::to_string(c.timeRange) + " step " + std::to_string(c.step));
        TimerRig rig(c.step);
        std::vector<int> endedAt;
        int pass = 0;
        rig.handler->AddTimer(Finite(c.timeRange, [&] { endedAt.push_back(pass); }));
        for (pass = 1; pass <= c.endPass + 3; ++pass) {
            rig.Pass();
            if (pass == c.endPass) {
                EXPECT_EQ(rig.handler->FiniteTimerCount(), 1u) << "stays until the next pass";
            }
            if (pass == c.endPass + 1) {
                EXPECT_EQ(rig.handler->FiniteTimerCount(), 0u);
            }
        }
        EXPECT_EQ(endedAt, std::vector<int>{c.endPass});
    }
}

TEST(TimerHandler, APeriodicTimerCallsBackWithTheOvershootAndRestartsAtItsFullPeriod) {
    struct Case {
        const char* name;
        TimerInfo info;
        float step;
        int passes;
        std::vector<float> overshoots;
        int ends;
    };
    std::vector<float> got;
    int ends = 0;
    auto record = [&](float overshoot) { got.push_back(overshoot); };
    auto end = [&] { ++ends; };
    const std::vector<Case> cases = {
        {"overshoot not carried", TimerInfo(0.5f, record), 0.7f, 3, {0.2f, 0.2f, 0.2f}, 0},
        {"at most once per pass", TimerInfo(0.1f, record), 0.7f, 2, {0.6f, 0.6f}, 0},
        {"zero period fires every pass", TimerInfo(0.0f, record), 0.25f, 2, {0.25f, 0.25f}, 0},
        {"exactly zero is not due", TimerInfo(0.5f, record), 0.25f, 4, {0.25f}, 0},
        // A finite timer with periodic update: its end removes both entries at the next pass.
        {"finite with periodic update",
         TimerInfo(true, 0.3f, 1.0f, record, end),
         0.4f,
         6,
         {0.1f, 0.1f, 0.1f},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        got.clear();
        ends = 0;
        TimerRig rig(c.step);
        rig.handler->AddTimer(c.info);
        rig.Pass(c.passes);
        ASSERT_EQ(got.size(), c.overshoots.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.overshoots[i], 1e-5f) << "call " << i;
        EXPECT_EQ(ends, c.ends);
    }
}

TEST(TimerHandler, TimeScaleZeroHoldsEveryTimer) {
    TimerRig rig(0.4f);
    int ended = 0, ticks = 0;
    rig.handler->AddTimer(Finite(1.0f, [&] { ++ended; }));
    rig.handler->AddTimer(TimerInfo(0.0f, [&](float) { ++ticks; }));
    rig.Pass();  // 0.6 left
    EXPECT_EQ(ticks, 1);
    engine::Time::SetTimeScale(0);
    rig.Pass(20);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(ticks, 1) << "even a zero period waits for time to move";
    engine::Time::SetTimeScale(1);
    rig.Pass(2);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(ticks, 3);
}

// Each list's count is taken just before its loop: a timer added by a callback is not visited by the
// loop that is running, but a periodic one added by a finite end callback is counted by the periodic
// loop that follows in the same pass.
TEST(TimerHandler, TimersAddedByACallbackWaitForTheNextLoopOverTheirList) {
    TimerRig rig(0.4f);
    std::vector<std::string> log;
    int pass = 0;
    rig.handler->AddTimer(Finite(0.0f, [&] {
        log.push_back("outer@" + std::to_string(pass));
        // Enough timers to move the list's storage while this callback runs.
        for (int i = 0; i < 20; ++i) rig.handler->AddTimer(Finite(0.0f, nullptr));
        rig.handler->AddTimer(Finite(0.0f, [&] { log.push_back("inner@" + std::to_string(pass)); }));
        rig.handler->AddTimer(TimerInfo(0.0f, [&](float) { log.push_back("tick@" + std::to_string(pass)); }));
        log.push_back("outer still alive@" + std::to_string(pass));
    }));
    bool added = false;
    rig.handler->AddTimer(TimerInfo(0.0f, [&](float) {
        if (added) return;
        added = true;
        for (int i = 0; i < 20; ++i) rig.handler->AddTimer(TimerInfo(0.0f, nullptr));
        rig.handler->AddTimer(
            TimerInfo(0.0f, [&](float) { log.push_back("nested tick@" + std::to_string(pass)); }));
        log.push_back("adder still alive@" + std::to_string(pass));
    }));
    for (pass = 1; pass <= 2; ++pass) rig.Pass();
    EXPECT_EQ(log, (std::vector<std::string>{"outer@1", "outer still alive@1", "adder still alive@1",
                                             "tick@1", "inner@2", "tick@2", "nested tick@2"}));
    EXPECT_TRUE(rig.unobserved.empty());
}

TEST(TimerHandler, IdsStartAtZeroAfterInitializeAndGrowByOneWhateverTheKind) {
    TimerRig rig(0.4f);
    TimerInfo noEntry(0.5f, nullptr);
    noEntry.WithPeriodicUpdate = false;  // endless without periodic update: no entry at all, still an id
    std::vector<int> ids;
    ids.push_back(rig.handler->AddTimer(Finite(1, nullptr)).Value());
    ids.push_back(rig.handler->AddTimer(TimerInfo(0.5f, nullptr)).Value());
    ids.push_back(rig.handler->AddTimer(noEntry).Value());
    ids.push_back(rig.handler->AddTimer(TimerInfo(true, 0.1f, 1, nullptr, nullptr)).Value());
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(rig.handler->FiniteTimerCount(), 2u);
    EXPECT_EQ(rig.handler->PeriodicTimerCount(), 2u);
    EXPECT_EQ(TimerId(3), TimerId(3));
    EXPECT_EQ(std::hash<TimerId>()(TimerId(3)), std::hash<int>()(3));

    rig.handler->Dispose();
    rig.handler->Initialize();
    EXPECT_EQ(rig.handler->AddTimer(Finite(1, nullptr)).Value(), 0);
}

TEST(TimerHandler, RemovalTakesEffectAtTheStartOfTheNextPass) {
    TimerRig rig(0.4f);
    std::vector<std::string> log;
    int pass = 0;
    TimerId late(0);
    // The first timer removes the second during pass 1; the second still fires in that pass.
    rig.handler->AddTimer(Finite(0.0f, [&] {
        log.push_back("remover@" + std::to_string(pass));
        rig.handler->RemoveTimer(late);
    }));
    late =
        rig.handler->AddTimer(TimerInfo(0.1f, [&](float) { log.push_back("late@" + std::to_string(pass)); }));
    // Removed between frames: gone before it counts down.
    TimerId early =
        rig.handler->AddTimer(Finite(0.0f, [&] { log.push_back("early@" + std::to_string(pass)); }));
    rig.handler->RemoveTimer(early);
    game::TimerDisposable(rig.handler, rig.handler->AddTimer(Finite(0, [&] {
        log.push_back("disposed");
    }))).Dispose();
    for (pass = 1; pass <= 3; ++pass) rig.Pass();
    EXPECT_EQ(log, (std::vector<std::string>{"remover@1", "late@1"}));
    EXPECT_EQ(rig.handler->FiniteTimerCount(), 0u);
    EXPECT_EQ(rig.handler->PeriodicTimerCount(), 0u);

    rig.handler->RemoveTimer(TimerId(99));  // no such timer: nothing happens
    rig.handler->RemoveTimer(late);         // no longer there
    EXPECT_NO_THROW(rig.Pass());
}

TEST(TimerHandler, AMissingCallbackIsSkippedAndThePassGoesOn) {
    TimerRig rig(0.4f);
    int ended = 0;
    rig.handler->AddTimer(Finite(0.0f, nullptr));
    rig.handler->AddTimer(TimerInfo(0.0f, nullptr));
    rig.handler->AddTimer(Finite(0.0f, [&] { ++ended; }));
    rig.Pass(2);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(rig.handler->FiniteTimerCount(), 0u) << "a finite timer without callback still ends";
    EXPECT_TRUE(rig.unobserved.empty());
}

TEST(TimerHandler, ACallbackThatThrowsEndsTheLoopAndIsReportedUnobserved) {
    TimerRig rig(0.4f);
    int ticks = 0;
    rig.handler->AddTimer(TimerInfo(0.0f, [&](float) { ++ticks; }));
    rig.handler->AddTimer(Finite(0.5f, [] { throw std::runtime_error("timer callback failed"); }));
    rig.Pass(2);  // throws in pass 2, after the finite pass and before the periodic one
    EXPECT_EQ(ticks, 1);
    ASSERT_EQ(rig.unobserved.size(), 1u);
    try {
        std::rethrow_exception(rig.unobserved[0]);
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "timer callback failed");
    }
    rig.Pass(5);
    EXPECT_EQ(ticks, 1) << "timers stop for good";
}

TEST(TimerHandler, DisposeStopsTheLoopAndKeepsTheLists) {
    TimerRig rig(0.4f);
    int ticks = 0;
    rig.handler->AddTimer(TimerInfo(0.0f, [&](float) { ++ticks; }));
    rig.Pass();
    rig.handler->Dispose();
    rig.handler->Dispose();
    rig.Pass(3);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(rig.handler->PeriodicTimerCount(), 1u);
    EXPECT_EQ(rig.loop.GetScheduler().PendingCount(), 0u) << "the loop ended at once, nothing waits";
    EXPECT_TRUE(rig.unobserved.empty()) << "stopping is not a failure";
}

TEST(TimerHandler, DisposeInsideACallbackEndsTheLoopAfterThatPass) {
    TimerRig rig(0.4f);
    int ticks = 0;
    rig.handler->AddTimer(TimerInfo(0.0f, [&](float) {
        ++ticks;
        rig.handler->Dispose();
    }));
    rig.handler->AddTimer(TimerInfo(0.0f, [&](float) { ++ticks; }));
    rig.Pass(3);
    EXPECT_EQ(ticks, 2) << "the pass finishes, then the loop ends";
    EXPECT_TRUE(rig.unobserved.empty());
}

// The root controller's disposal walk reaches the handler whether or not the bootstrap initialised
// it; an uninitialised handler must let the walk go on to the older entries.
TEST(TimerHandler, DisposeBeforeInitializeDoesNotThrowAndTheWalkGoesOn) {
    engine::testkit::TestLoop loop;
    engine::DisposableStack disposables;
    bool olderDisposed = false;
    struct Flag : engine::IDisposable {
        bool* flag;
        explicit Flag(bool* f) : flag(f) {}
        void Dispose() override { *flag = true; }
    };
    disposables.Push(std::make_shared<Flag>(&olderDisposed));
    auto handler = std::make_shared<TimerHandler>();
    disposables.Push(handler);
    EXPECT_NO_THROW(disposables.DisposeAll());
    EXPECT_TRUE(olderDisposed);
    EXPECT_FALSE(handler->IsInitialized());
}

TEST(TimerHandler, MisuseBeforeInitializeIsAClearError) {
    TimerHandler handler;
    EXPECT_THROW(handler.AddTimer(Finite(1, nullptr)), std::logic_error);
    EXPECT_THROW(handler.Run(), std::logic_error);
}

TEST(TimerHandler, DroppingARunningHandlerStopsItsLoop) {
    engine::testkit::TestLoop loop(0.4f);
    int ticks = 0;
    {
        TimerHandler handler;
        handler.Initialize();
        handler.Run();
        handler.AddTimer(TimerInfo(0.0f, [&](float) { ++ticks; }));
        loop.RunFrames(1);
    }
    loop.RunFrames(2);  // under ASan this would be a use after free if the loop lived on
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(loop.GetScheduler().PendingCount(), 0u);
}

TEST(TimerHandler, ASecondInitializeEndsTheFirstLoop) {
    TimerRig rig(0.4f);
    int ticks = 0;
    rig.handler->Initialize();
    rig.handler->Run();
    rig.handler->AddTimer(TimerInfo(0.0f, [&](float) { ++ticks; }));
    rig.Pass(2);
    EXPECT_EQ(ticks, 2) << "one pass per frame, not two";
}

}  // namespace
