// The main-thread check: the frame loop's thread is the main thread while the loop lives, and in
// debug builds a main-thread-only call from elsewhere stops the program with a clear message.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/testing/TestLoop.h"

using engine::MainThread;

namespace {
bool IsCurrentOnAnotherThread() {
    bool current = false;
    std::thread([&] { current = MainThread::IsCurrent(); }).join();
    return current;
}
}  // namespace

TEST(MainThread, Hello) {
    EXPECT_TRUE(IsCurrentOnAnotherThread());  // no frame loop: nothing to check against
    {
        engine::testkit::TestLoop loop;
        EXPECT_TRUE(MainThread::IsCurrent());
        EXPECT_FALSE(IsCurrentOnAnotherThread());
    }
    EXPECT_TRUE(IsCurrentOnAnotherThread());
}

TEST(MainThread, ALoopMadeWhileAnotherLivesBindsItsThreadAndGivesTheBindingBack) {
    engine::testkit::TestLoop outer;
    std::promise<void> made, done;
    std::thread worker([&] {
        engine::testkit::TestLoop inner;  // a loop of this thread, for as long as it lives
        EXPECT_TRUE(MainThread::IsCurrent());
        made.set_value();
        done.get_future().wait();
    });
    made.get_future().wait();
    EXPECT_FALSE(MainThread::IsCurrent());
    done.set_value();
    worker.join();
    EXPECT_TRUE(MainThread::IsCurrent());
    EXPECT_FALSE(IsCurrentOnAnotherThread());
}

TEST(MainThreadDeathTest, AMainThreadOnlyCallFromAnotherThreadStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is compiled only into debug builds";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            engine::testkit::TestLoop loop;
            auto object = loop.GetScene().CreateObject("o");
            std::thread([&] { loop.GetScene().Destroy(object); }).join();
        },
        "Destroy may be called only on the main thread");
#endif
}
