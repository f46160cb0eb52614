// The application's life on the frame loop: pause and focus as the platform reports them, and the
// end of the application at every orderly quit: the focus loss and the pause first, then the
// background work they started, with what it hands back to the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/UtcClock.h"
#include "engine/tasks/CompletionSource.h"
#include "engine/tasks/Task.h"
#include "engine/testing/TestLoop.h"

using namespace engine;
using Seen = std::vector<std::string>;

namespace {

// Each notification is stored as a word in the order it arrives, so one comparison checks both
// what was delivered and in which order.
struct LifeRecorder : Component {
    Seen seen;
    // Runs inside the pause notification, after "pause" is recorded and never on a resume. Tests
    // start here the work that a quit has to wait for.
    std::function<void()> onPause;
    std::function<void()> onUpdate;
    void OnApplicationPause(bool paused) override {
        seen.push_back(paused ? "pause" : "resume");
        if (paused && onPause) onPause();
    }
    void OnApplicationFocus(bool focused) override { seen.push_back(focused ? "focus" : "blur"); }
    void OnUpdate() override {
        if (onUpdate) onUpdate();
    }
};

// Background work of `delay` on a thread of its own, as a store's write is: its result comes back
// through a completion source, and the work counts as outstanding until that result was posted.
class SlowWork {
  public:
    // The captures are evaluated on the constructing thread, so the work is already outstanding
    // when the constructor returns and a quit that follows cannot miss it. The lambda holds its
    // own copy of the source and does not touch `this`.
    SlowWork(std::string name, std::chrono::milliseconds delay)
        : _thread([source = _source, work = tasks::ExternalWork(std::move(name)), delay]() mutable {
              std::this_thread::sleep_for(delay);
              // The result goes first so that the two overlap: with the work ended before it, a
              // waiting quit could find nothing outstanding and nothing posted, and leave without
              // the result.
              source.TrySetResult(true);
              work = tasks::ExternalWork();  // ends after the result was posted
          }) {}
    // Blocks for whatever is left of the delay; a thread destroyed while still joinable would
    // terminate the program.
    ~SlowWork() { _thread.join(); }
    tasks::Task<bool> Result() { return _source.GetTask(); }

  private:
    // Must stay declared before `_thread`: members are initialised in declaration order, and the
    // thread's lambda copies this one.
    tasks::CompletionSource<bool> _source;
    std::thread _thread;
};

struct Fixture {
    testkit::TestLoop loop;
    Handle<LifeRecorder> recorder = loop.GetScene().CreateObject("Recorder")->AddComponent<LifeRecorder>();
    Fixture() { loop.RunFrames(1); }  // notifications reach started components
};

}  // namespace

TEST(ApplicationLife, Hello) {
    Fixture f;
    f.loop.Loop().EndApplication();
    EXPECT_EQ(f.recorder->seen, (Seen{"blur", "pause"}));
    EXPECT_TRUE(f.loop.Loop().HasEnded());
}

TEST(ApplicationLife, AQuitDeliversWhatTheApplicationIsNotYetOnceAndNeverTwice) {
    struct Case {
        const char* name;
        bool paused;
        bool focused;
        // What the quit alone should deliver, given the state set just before it.
        Seen atQuit;
    };
    // A quit brings the application to paused and unfocused and reports only the changes that
    // takes: paused with focus lacks just the "blur", while minimised is already there and gets
    // nothing.
    const std::vector<Case> cases = {
        {"running", false, true, {"blur", "pause"}},
        {"in the background", false, false, {"pause"}},
        {"paused with focus", true, true, {"blur"}},
        {"minimised", true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.loop.Loop().SetApplicationPaused(c.paused);
        f.loop.Loop().SetApplicationFocused(c.focused);
        // Drops what the two setters broadcast themselves, such as "pause" and "blur" for the
        // minimised case.
        f.recorder->seen.clear();
        f.loop.Loop().EndApplication();
        EXPECT_EQ(f.recorder->seen, c.atQuit);
        // The record is not cleared in between, so anything the second quit delivered would make
        // it longer than `atQuit`.
        f.loop.Loop().EndApplication();
        EXPECT_EQ(f.recorder->seen, c.atQuit) << "a second quit delivers nothing";
        EXPECT_TRUE(f.loop.Loop().IsApplicationPaused());
        EXPECT_FALSE(f.loop.Loop().IsApplicationFocused());
    }
}

TEST(ApplicationLife, AReportOfTheStateAlreadyHeldBroadcastsNothing) {
    Fixture f;
    auto& loop = f.loop.Loop();
    // The loop starts unpaused and focused. Of these four reports only the first true and the
    // first false are changes; in the next line the leading true already matches and is silent.
    for (bool paused : {true, true, false, false}) loop.SetApplicationPaused(paused);
    for (bool focused : {true, false, false, true}) loop.SetApplicationFocused(focused);
    EXPECT_EQ(f.recorder->seen, (Seen{"pause", "resume", "blur", "focus"}));
}

namespace {
// The pause's work: a first write, and a second one that its result starts.
tasks::Task<void> SaveTwice(std::vector<std::unique_ptr<SlowWork>>& works, Seen& done) {
    // The list owns the work and outlives the suspended routine's need for it. Both parameters are
    // references, so the caller must keep them alive until the routine is done.
    works.push_back(std::make_unique<SlowWork>("first write", std::chrono::milliseconds(50)));
    co_await works.back()->Result();
    done.push_back("first");
    // Started only once the first result has been delivered, so it was not yet outstanding when
    // the quit began to wait. A quit that waited just for the work it found at first would miss
    // it.
    works.push_back(std::make_unique<SlowWork>("second write", std::chrono::milliseconds(50)));
    co_await works.back()->Result();
    done.push_back("second");
}
}  // namespace

TEST(ApplicationLife, TheQuitWaitsForThePausesWorkAndWhatItsResultsStartWithoutAFrame) {
    Fixture f;
    std::vector<std::unique_ptr<SlowWork>> works;
    Seen done;
    f.recorder->onPause = [&] { tasks::Forget(SaveTwice(works, done)); };
    const auto frames = Time::FrameCount();
    // No time-out is passed, so the default has to cover both writes, 50 ms and then another 50
    // ms.
    f.loop.Loop().EndApplication();
    EXPECT_EQ(done, (Seen{"first", "second"}));
    // An unchanged count shows that the quit delivered the results itself, without running a frame
    // for them.
    EXPECT_EQ(Time::FrameCount(), frames);
}

TEST(ApplicationLife, AQuitGivesUpAtItsTimeOutAndNamesTheWorkThatDidNotFinish) {
    log::ScopedLogCapture log;
    Fixture f;
    std::unique_ptr<SlowWork> slow;
    bool finished = false;
    f.recorder->onPause = [&] {
        slow =
            std::make_unique<SlowWork>("PersistentStorage Write DeviceData", std::chrono::milliseconds(200));
        // The lambda takes its objects as parameters instead of capturing them: the closure is a
        // temporary that is gone after this statement, while the coroutine stays suspended and
        // keeps its parameters in its own frame.
        tasks::Forget([](SlowWork& work, bool& flag) -> tasks::Task<void> {
            co_await work.Result();
            flag = true;
        }(*slow, finished));
    };
    // 20 ms against work of 200 ms: the wait runs out long before the result is posted.
    f.loop.Loop().EndApplication(std::chrono::milliseconds(20));
    EXPECT_FALSE(finished);
    EXPECT_TRUE(log.Contains(log::LogType::Warning, "PersistentStorage Write DeviceData"));
    // Locals are destroyed in reverse order, so `finished` and `slow` go before the fixture.
    // Shutting down here happens while everything the suspended routine refers to still exists.
    f.loop.Loop().Shutdown();  // the late result is dropped with the loop
}

TEST(ApplicationLife, EveryWayRunEndsEndsTheApplication) {
    struct Case {
        const char* name;
        // With -1 the run has no frame limit and ends only through what the third update does.
        long long maxFrames;
        std::function<void(loop::FrameLoop&)> atFrame3;
    };
    const std::vector<Case> cases = {
        {"the frame limit", 5, nullptr},
        {"a quit request", -1, [](loop::FrameLoop& loop) { loop.RequestQuit(); }},
        {"SIGTERM", -1, [](loop::FrameLoop&) { std::raise(SIGTERM); }},
        {"SIGINT", -1, [](loop::FrameLoop&) { std::raise(SIGINT); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the signals are raised: by default SIGTERM and SIGINT would kill the
        // test program.
        platform::QuitSignals::Install();
        Fixture f;
        Seen atQuitTime;
        int updates = 0;
        // Set after the fixture's own frame, which is therefore not counted. Testing for exactly 3
        // makes the action happen once even if more updates follow.
        f.recorder->onUpdate = [&] {
            if (++updates == 3 && c.atFrame3) c.atFrame3(f.loop.Loop());
        };
        f.loop.Loop().Run(c.maxFrames);
        EXPECT_EQ(f.recorder->seen, (Seen{"blur", "pause"}));
        EXPECT_TRUE(f.loop.Loop().HasEnded());
        EXPECT_LE(updates, 5);
        platform::QuitSignals::Clear();
    }
}

TEST(ApplicationLife, ADeterministicRunsWallClockMovesWithItsFramesFromTheRealTimeAtItsStart) {
    constexpr std::int64_t kStart = 1'714'521'600'000;  // 1 May 2024
    // Turns the start from milliseconds since the Unix epoch into the clock's ticks. The source
    // returns the same instant at every call, so any movement seen below comes from the frames.
    platform::ScopedUtcClockSource fixed(
        [] { return platform::UtcClock::UnixEpochTicks + kStart * platform::UtcClock::TicksPerMillisecond; });
    {
        testkit::TestLoop loop;
        EXPECT_EQ(Time::WallClockUnixMilliseconds(), kStart);
        // 120 frames at the test loop's default step of 1/60 s make 2 s, the 2000 ms expected
        // next.
        loop.RunFrames(120);
        EXPECT_EQ(Time::WallClockUnixMilliseconds(), kStart + 2000);
    }
    loop::FrameLoop real(std::make_unique<loop::RealClock>());
    real.RunFrame();
    EXPECT_EQ(Time::WallClockUnixMilliseconds(), kStart) << "the real clock reads the system's";
}
