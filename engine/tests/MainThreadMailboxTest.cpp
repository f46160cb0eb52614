/*
 * Tests that work posted from another thread waits for a frame and then runs on the main thread in
 * posting order. Once a mailbox is closed, directly or by the loop's shutdown, posts are refused.
 * Create needs a running scheduler, so the tests that use a mailbox set up a TestLoop first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/tasks/MainThreadMailbox.h"
#include "engine/testing/TestLoop.h"

using engine::tasks::MainThreadMailbox;

TEST(MainThreadMailbox, Hello) {
    engine::testkit::TestLoop loop;
    auto mailbox = MainThreadMailbox::Create();
    bool ranOnMain = false;
    // Joining before the frame runs makes sure the post has arrived.
    std::thread([&] { mailbox->Post([&] { ranOnMain = loop.GetScheduler().IsMainThread(); }); }).join();
    loop.RunFrames(1);
    EXPECT_TRUE(ranOnMain);
}

TEST(MainThreadMailbox, WorkFromAnotherThreadRunsOnTheMainThreadInPostingOrder) {
    engine::testkit::TestLoop loop;
    auto mailbox = MainThreadMailbox::Create();
    std::vector<int> order;  // touched only on the main thread
    std::atomic<bool> allOnMain{true};
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            // The number is captured by value because the callback runs after the worker's loop
            // has ended.
            mailbox->Post([&, i] {
                if (!loop.GetScheduler().IsMainThread()) allOnMain = false;
                order.push_back(i);
            });
        }
    });
    worker.join();
    EXPECT_TRUE(order.empty()) << "nothing runs before the frame's continuation phase";
    loop.RunFrames(1);
    // Asserted, not expected, because the loop below would otherwise index past the end.
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_TRUE(allOnMain);
}

TEST(MainThreadMailbox, ClosedOrShutDownDropsLateWork) {
    int ran = 0;
    // Declared outside the block so that it outlives the loop and its scheduler.
    std::shared_ptr<MainThreadMailbox> survivor;
    {
        engine::testkit::TestLoop loop;
        auto closed = MainThreadMailbox::Create();
        closed->Close();
        EXPECT_FALSE(closed->Post([&] { ++ran; }));
        survivor = MainThreadMailbox::Create();
        loop.Loop().Shutdown();
        // Nobody closed this mailbox by hand; shutting down the loop did.
        EXPECT_TRUE(survivor->IsClosed());
    }
    // The scheduler is gone: a callback arriving now is dropped, not posted to freed memory.
    std::thread([&] { EXPECT_FALSE(survivor->Post([&] { ++ran; })); }).join();
    EXPECT_EQ(ran, 0);
}

TEST(MainThreadMailbox, NeedsARunningScheduler) {
    // No TestLoop exists in this test, so there is no scheduler to attach to.
    EXPECT_THROW(MainThreadMailbox::Create(), std::logic_error);
}
