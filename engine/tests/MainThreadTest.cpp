// The main-thread check: the frame loop's thread is the main thread while the loop lives, and in
// debug builds a main-thread-only call from elsewhere stops the program with a clear message.
#include <gtest/gtest.h>

#include <memory>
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

TEST(MainThread, ALoopMadeInsideAnotherKeepsTheBindingAndGivesItBack) {
    auto outer = std::make_unique<engine::testkit::TestLoop>();
    std::thread::id worker;
    std::unique_ptr<engine::testkit::TestLoop> inner;
    std::thread([&] {
        worker = std::this_thread::get_id();
        inner = std::make_unique<engine::testkit::TestLoop>();  // a loop of its own thread
        EXPECT_TRUE(MainThread::IsCurrent());
    }).join();
    EXPECT_FALSE(MainThread::IsCurrent());
    std::thread([&] { inner.reset(); }).join();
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
