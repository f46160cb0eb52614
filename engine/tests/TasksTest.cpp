/*
 * Steps a frame loop by hand to check when a waiting coroutine resumes, on which thread and in
 * what order, and how failure and cancellation reach it. A task runs at once up to its first wait;
 * RunFrames then lets due waits go on. Completing a source on the main thread resumes its awaiter
 * inside the call, while results and work posted from other threads are queued for the next frame.
 * Many coroutines here are lambdas capturing locals by reference, so the lambda object and those
 * locals must stay alive until the last resume.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Time.h"
#include "engine/tasks/Awaiters.h"
#include "engine/tasks/CompletionSource.h"
#include "engine/tasks/MainThreadDispatcher.h"
#include "engine/tasks/Task.h"
#include "engine/tasks/WhenAll.h"
#include "engine/testing/TestLoop.h"

using namespace engine;
using namespace engine::tasks;

namespace {

// Collects the messages of failures that nobody awaited and puts the earlier handler back at the
// end of its scope. The installed handler captures this, so the object must not be copied or moved
// meanwhile. Declared after the loop in the tests, it is destroyed first, so failures during the
// loop's teardown no longer reach it.
struct UnobservedCapture {
    std::vector<std::string> messages;
    UnobservedExceptionHandler previous;
    UnobservedCapture() {
        previous = SetUnobservedExceptionHandler([this](std::exception_ptr e) {
            try {
                // An exception_ptr gives no direct access to what it holds, so the exception is
                // rethrown and caught here to read its text.
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                messages.emplace_back(ex.what());
            }
        });
    }
    ~UnobservedCapture() { SetUnobservedExceptionHandler(previous); }
};

// Suspends once per frame asked for: with frames at 2 the task completes during the second frame,
// with 0 it would complete inside the call. Taking parameters by value places copies in the
// coroutine's frame, where they survive the waits.
Task<int> AddAfterFrames(int a, int b, int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    co_return a + b;
}

}  // namespace

TEST(Tasks, Hello) {
    testkit::TestLoop loop;
    Task<int> sum = AddAfterFrames(2, 3, 2);
    EXPECT_FALSE(sum.IsCompleted());
    loop.RunFrames(2);
    // ASSERT ends the test here if the task is unfinished, so the result is read only from a
    // completed one.
    ASSERT_TRUE(sum.IsCompleted());
    EXPECT_EQ(sum.GetResult(), 5);
}

TEST(Tasks, HandlerRunsUpToItsFirstWaitBeforeTheNextStarts) {
    testkit::TestLoop loop;
    std::vector<std::string> order;
    // The name is taken by value because the argument is a temporary string: a reference to it
    // would dangle by the time the coroutine resumes.
    auto handler = [&](std::string name) -> Task<void> {
        order.push_back(name + " start");
        co_await NextFrame();
        order.push_back(name + " end");
    };
    Task<void> a = handler("a");
    Task<void> b = handler("b");
    EXPECT_EQ(order, (std::vector<std::string>{"a start", "b start"}));
    loop.RunFrames(1);
    // Both waits end in the same frame and resume in the order in which they began.
    EXPECT_EQ(order, (std::vector<std::string>{"a start", "b start", "a end", "b end"}));
}

TEST(Tasks, AwaiterResumesInlineWhenTheTaskCompletes) {
    testkit::TestLoop loop;
    CompletionSource<int> source;
    std::vector<std::string> order;
    auto outer = [&]() -> Task<void> {
        int v = co_await source.GetTask();
        order.push_back("outer got " + std::to_string(v));
    };
    Task<void> t = outer();
    order.push_back("before set");
    // Runs the waiting coroutine inside the call, up to its end, before returning. A caller must
    // therefore expect other code to have run by the next line.
    source.TrySetResult(7);
    order.push_back("after set");
    EXPECT_EQ(order, (std::vector<std::string>{"before set", "outer got 7", "after set"}));
    // The first result wins; a second attempt is refused through the return value, not by an
    // exception.
    EXPECT_FALSE(source.TrySetResult(8));
}

// A component that records when its per-frame hooks run relative to task continuations.
class OrderProbe : public Component {
  public:
    // Not owned. The hooks dereference it without a check, so it has to be set before the first
    // frame runs.
    std::vector<std::string>* order = nullptr;
    void OnUpdate() override { order->push_back("update"); }
    void OnLateUpdate() override { order->push_back("late"); }
};

TEST(Tasks, ContinuationsResumeOnTheFrameLoopBetweenUpdateAndLateUpdate) {
    testkit::TestLoop loop;
    std::vector<std::string> order;
    auto obj = loop.GetScene().CreateObject("probe");
    obj->AddComponent<OrderProbe>()->order = &order;
    loop.RunFrames(1);  // starts the probe
    order.clear();
    auto waiter = [&]() -> Task<void> {
        co_await NextFrame();
        order.push_back("continuation");
    };
    Task<void> t = waiter();
    loop.RunFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"update", "continuation", "late"}));
}

TEST(Tasks, DelaysInScaledAndRealTime) {
    struct Case {
        const char* name;
        DelayType type;
        float timeScale;
        int framesToWait;  // frames of 0.1 s; -1: never within 50 frames
    };
    const Case cases[] = {
        {"scaled at 1", DelayType::Scaled, 1.0f, 3},
        {"scaled at 0.5", DelayType::Scaled, 0.5f, 6},
        {"scaled held at 0", DelayType::Scaled, 0.0f, -1},
        {"real at 0", DelayType::Realtime, 0.0f, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TestLoop loop(0.1f);
        Time::SetTimeScale(c.timeScale);
        bool done = false;
        auto waiter = [&]() -> Task<void> {
            // Set a hair under 0.3 s so that rounding in the sum of frame times cannot push the
            // wait one frame further. At scale 1 three frames of 0.1 s reach it; at 0.5 each frame
            // adds 0.05 s, which makes six.
            co_await Delay(0.3 - 1e-6, c.type);
            done = true;
        };
        Task<void> t = waiter();
        int frames = 0;
        // The cap ends the case held at scale 0, whose scaled time stands still and never reaches
        // the delay.
        while (!done && frames < 50) {
            loop.RunFrames(1);
            ++frames;
        }
        if (c.framesToWait < 0) {
            EXPECT_FALSE(done);
        } else {
            EXPECT_EQ(frames, c.framesToWait);
        }
        // The scale is static and would carry over into the next case, so each pass puts it back.
        Time::SetTimeScale(1);
    }
}

// The scheduler skips frames in which no wait can be due: a short delay started behind a long
// one, one started from a resumed routine, one of each time kind and one left by a cancellation
// each still resume on their frame, in the order they were started when due together.
TEST(Tasks, DelaysStartedInAnyOrderResumeOnTheirFrame) {
    testkit::TestLoop loop(0.1f);
    std::vector<std::string> order;
    auto after = [&](double seconds, DelayType type, std::string name,
                     CancellationToken token = {}) -> Task<void> {
        try {
            co_await Delay(seconds - 1e-6, type, token);
            // The frame number in the entry is what catches a wait that resumes late, as order
            // alone would not show it.
            order.push_back(name + "@" + std::to_string(Time::FrameCount()));
        } catch (const OperationCanceledException&) {
        }
    };
    CancellationTokenSource cancelled;
    Task<void> early = after(0.2, DelayType::Scaled, "cancelled", cancelled.Token());
    Task<void> longOne = after(1.0, DelayType::Scaled, "long");
    loop.RunFrames(1);
    Task<void> shortOne = after(0.2, DelayType::Scaled, "short");  // due before the long one
    Task<void> real = after(0.2, DelayType::Realtime, "real");
    auto chain = [&]() -> Task<void> {
        co_await Delay(0.3 - 1e-6);
        order.push_back("chain@" + std::to_string(Time::FrameCount()));
        co_await Delay(0.1 - 1e-6);  // started while the scheduler resumes
        order.push_back("chained@" + std::to_string(Time::FrameCount()));
    };
    Task<void> chained = chain();
    // One frame has passed and this wait was due in the second, ahead of all others. A wake-up
    // time worked out from it must not delay or lose the remaining ones.
    cancelled.Cancel();
    loop.RunFrames(12);
    // Short, real and chain begin after frame 1, so they are due in frames 1+2=3, 3 and 1+3=4. The
    // chained wait starts in frame 4 and ends in 5. The long one began before the first frame and
    // takes ten.
    EXPECT_EQ(order, (std::vector<std::string>{"short@3", "real@3", "chain@4", "chained@5", "long@10"}));
}

TEST(Tasks, CancelledDelayThrowsOperationCanceled) {
    testkit::TestLoop loop;
    CancellationTokenSource source;
    std::string outcome;
    auto waiter = [&](CancellationToken token) -> Task<void> {
        try {
            co_await Delay(10.0, DelayType::Realtime, token);
            outcome = "completed";
        } catch (const OperationCanceledException&) {
            outcome = "cancelled";
        }
    };
    Task<void> t = waiter(source.Token());
    loop.RunFrames(3);
    EXPECT_EQ(outcome, "");
    source.Cancel();  // the registration runs inside Cancel
    EXPECT_EQ(outcome, "cancelled");
    // Cancelling also takes the wait out of the scheduler, so it does not linger for the rest of
    // its ten seconds.
    EXPECT_EQ(loop.GetScheduler().PendingCount(), 0u);

    // An already cancelled token fails the wait without suspending.
    outcome.clear();
    Task<void> t2 = waiter(source.Token());
    EXPECT_EQ(outcome, "cancelled");
}

TEST(Tasks, WaitUntilResumesWhenTheConditionHolds) {
    testkit::TestLoop loop;
    int counter = 0;
    bool done = false;
    auto waiter = [&]() -> Task<void> {
        co_await WaitUntil([&] { return counter >= 3; });
        done = true;
    };
    Task<void> t = waiter();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(done);
        // Raised before the frame runs, so the third frame is the first to find the condition
        // true; the check at the top of each pass shows that it did not resume early.
        ++counter;
        loop.RunFrames(1);
    }
    EXPECT_TRUE(done);
}

TEST(Tasks, WhenAllWaitsForAllAndRethrowsTheFirstFailure) {
    testkit::TestLoop loop;
    UnobservedCapture unobserved;
    bool slowFinished = false;
    auto fail = [](int frames, std::string message) -> Task<void> {
        for (int i = 0; i < frames; ++i) co_await NextFrame();
        throw std::runtime_error(message);
    };
    auto slow = [&]() -> Task<void> {
        for (int i = 0; i < 5; ++i) co_await NextFrame();
        slowFinished = true;
    };
    std::string caught;
    auto all = [&]() -> Task<void> {
        std::vector<Task<void>> tasks;
        // Position in the list decides, not time: "second" fails in frame 1 and "first" in frame
        // 2, yet "first" is rethrown. Nothing is rethrown before the slow task ends in frame 5, so
        // no task is left running behind the caller.
        tasks.push_back(fail(2, "first"));
        tasks.push_back(slow());
        tasks.push_back(fail(1, "second"));
        try {
            co_await WhenAll(std::move(tasks));
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    };
    Task<void> t = all();
    loop.RunFrames(4);
    EXPECT_EQ(caught, "");  // still waiting for the slow one
    loop.RunFrames(1);
    EXPECT_TRUE(slowFinished);
    EXPECT_EQ(caught, "first");
    // The failure that is not rethrown counts as observed too, so "second" does not show up at the
    // handler.
    EXPECT_TRUE(unobserved.messages.empty());

    auto pair = [&]() -> Task<int> {
        // The first sum is 3 after one frame and the second is 7 after two, so the pair is ready
        // in the second frame and the product is 21.
        auto [a, b] = co_await WhenAll(AddAfterFrames(1, 2, 1), AddAfterFrames(3, 4, 2));
        co_return a* b;
    };
    Task<int> p = pair();
    loop.RunFrames(2);
    ASSERT_TRUE(p.IsCompleted());
    EXPECT_EQ(p.GetResult(), 21);
}

TEST(Tasks, UnobservedFailuresReachTheHandler) {
    testkit::TestLoop loop;
    UnobservedCapture unobserved;
    auto failLater = []() -> Task<void> {
        co_await NextFrame();
        throw std::runtime_error("later");
    };
    auto failNow = []() -> Task<void> {
        throw std::runtime_error("now");
        // Never reached, but its presence makes the lambda a coroutine, so the exception is stored
        // in the task and not thrown at the caller.
        co_return;
    };
    // Forgetting gives up the only way to await the task, so a failure goes to the handler. This
    // one fails a frame from now; the next has failed already and is reported before any frame
    // runs, hence "now" ahead of "later".
    Forget(failLater());
    Forget(failNow());
    EXPECT_EQ(unobserved.messages, std::vector<std::string>{"now"});
    loop.RunFrames(1);
    EXPECT_EQ(unobserved.messages, (std::vector<std::string>{"now", "later"}));

    // A failure that is awaited is observed and not reported.
    auto observer = [&]() -> Task<void> {
        try {
            co_await failLater();
        } catch (const std::runtime_error&) {
        }
    };
    Task<void> t = observer();
    loop.RunFrames(1);
    EXPECT_EQ(unobserved.messages.size(), 2u);
}

TEST(Tasks, CompletionSourceFromAnotherThreadResumesOnTheMainThread) {
    testkit::TestLoop loop;
    CompletionSource<std::string> source;
    std::thread::id resumedOn;
    std::string value;
    auto waiter = [&]() -> Task<void> {
        value = co_await source.GetTask();
        resumedOn = std::this_thread::get_id();
    };
    Task<void> t = waiter();
    std::thread worker([&] { source.TrySetResult(std::string("from worker")); });
    worker.join();
    // The join has ended the worker, so reading value here is no race. An empty value shows that
    // the waiter was not resumed on the worker's thread.
    EXPECT_EQ(value, "");  // posted, not yet run
    loop.RunFrames(1);
    EXPECT_EQ(value, "from worker");
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST(Tasks, ACompletionFromAnotherThreadIsSeenAtTheNextFrameEvenWhenItWasDoneBeforeTheAwait) {
    // However fast the worker is, the main thread sees its result in the same frame: an await
    // made after the worker finished still waits for the continuation phase.
    testkit::TestLoop loop;
    CompletionSource<int> source;
    std::thread worker([&] { EXPECT_TRUE(source.TrySetResult(7)); });
    worker.join();
    // The outcome is fixed as soon as the worker sets it, but the source shows it only from the
    // next frame on. Until then it reads as not completed and still refuses a second result.
    EXPECT_FALSE(source.IsCompleted());
    EXPECT_FALSE(source.TrySetResult(8));  // the worker's result already won
    int value = 0;
    auto waiter = [&]() -> Task<void> { value = co_await source.GetTask(); };
    Task<void> t = waiter();
    EXPECT_EQ(value, 0);
    loop.RunFrames(1);
    EXPECT_TRUE(source.IsCompleted());
    EXPECT_EQ(value, 7);
}

TEST(Tasks, ShutdownEndsPendingWaitsWithCancellation) {
    // On the heap so the test can end the loop while the counter, the source and the lambda are
    // alive: the waiting coroutines resume during the reset and use them.
    auto loop = std::make_unique<testkit::TestLoop>();
    int cancelled = 0;
    // Nothing ever sets this, so its waiter depends on the loop's end just like the two waits kept
    // by the scheduler.
    CompletionSource<void> never;
    auto waiter = [&](int kind) -> Task<void> {
        try {
            if (kind == 0) co_await Delay(100.0);
            if (kind == 1) co_await WaitUntil([] { return false; });
            if (kind == 2) co_await never.GetTask();
        } catch (const OperationCanceledException&) {
            ++cancelled;
        }
    };
    Forget(waiter(0));
    Forget(waiter(1));
    Forget(waiter(2));
    loop->RunFrames(2);
    loop.reset();
    EXPECT_EQ(cancelled, 3);
}

TEST(Tasks, LinkedSourceCancelsWithItsParent) {
    CancellationTokenSource parent;
    auto linked = CancellationTokenSource::CreateLinked({parent.Token()});
    int calls = 0;
    auto reg = linked->Token().Register([&] { ++calls; });
    // Adds 100, not 1, so that a call made despite the disposal would read as 101 and could not be
    // mistaken for the other callback running twice.
    auto disposed = linked->Token().Register([&] { calls += 100; });
    disposed.Dispose();
    // There is no loop in this test: the cancellation passes to the linked source and runs its
    // callbacks inside this call.
    parent.Cancel();
    EXPECT_TRUE(linked->IsCancellationRequested());
    EXPECT_EQ(calls, 1);
}

TEST(Tasks, DispatcherRunsWorkFromAnotherThreadOnTheMainThreadAndDropsItOnceTheLoopIsGone) {
    // Declared outside the inner scope so that it is still held, and can still be asked, after its
    // loop has gone.
    MainThreadDispatcher dispatcher;
    {
        testkit::TestLoop loop;
        dispatcher = MainThreadDispatcher::Current();
        std::thread::id ranOn;
        std::thread worker(
            [&] { EXPECT_TRUE(dispatcher.Post([&] { ranOn = std::this_thread::get_id(); })); });
        worker.join();
        // A default thread id stands for no thread, so equality means that the posted work has not
        // run.
        EXPECT_EQ(ranOn, std::thread::id());  // not before the next frame
        loop.RunFrames(1);
        EXPECT_EQ(ranOn, std::this_thread::get_id());
    }
    bool ran = false;
    // With the loop gone, Post returns false and drops the work; it does not run it on the calling
    // thread instead.
    std::thread late([&] { EXPECT_FALSE(dispatcher.Post([&] { ran = true; })); });
    late.join();
    EXPECT_FALSE(ran);
    // A dispatcher that was never bound to a loop refuses work in the same way.
    EXPECT_FALSE(MainThreadDispatcher().Post([] {}));
}

TEST(Tasks, PostedWorkRunsInOrderAndWhatItPostsWaitsForTheNextFrame) {
    testkit::TestLoop loop;
    auto dispatcher = MainThreadDispatcher::Current();
    std::vector<std::string> ran;
    for (int frame = 0; frame < 3; ++frame) {  // the drained list's storage is reused from frame to frame
        const std::string f = std::to_string(frame);
        ran.clear();
        // The first item posts another while the queue is being drained. If that drain also took
        // new items, "later" would follow "b" in the first check; it must wait for the second
        // frame, so work that keeps reposting itself cannot hold up a frame.
        dispatcher.Post([&, f] {
            ran.push_back("a" + f);
            dispatcher.Post([&, f] { ran.push_back("later" + f); });
        });
        dispatcher.Post([&, f] { ran.push_back("b" + f); });
        loop.RunFrames(1);
        EXPECT_EQ(ran, (std::vector<std::string>{"a" + f, "b" + f}));
        loop.RunFrames(1);
        EXPECT_EQ(ran, (std::vector<std::string>{"a" + f, "b" + f, "later" + f}));
    }
}
