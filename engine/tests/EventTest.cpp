/*
 * Tests the lifetime of event handlers: removal through the event or the subscription, removal
 * while the event is firing, and disposal after the event is gone.
 */
#include <gtest/gtest.h>

#include "engine/events/Event.h"

using engine::events::Event;
using engine::events::Subscription;

TEST(Event, HelloAndRemovalBySubscription) {
    Event<int> changed;
    int sum = 0;
    Subscription a = changed.Add([&](int v) { sum += v; });
    Subscription b = changed.Add([&](int v) { sum += 10 * v; });
    changed.Invoke(1);
    // Both handlers ran, 1 + 10. With the first removed, the next call adds just 10 and gives 21.
    EXPECT_EQ(sum, 11);
    changed.Remove(a);
    changed.Invoke(1);
    EXPECT_EQ(sum, 21);
    b.Dispose();
    changed.Invoke(1);
    EXPECT_EQ(sum, 21);
}

TEST(Event, HandlersMayRemoveThemselvesAndOthersDuringInvoke) {
    Event<> fired;
    int calls = 0;
    Subscription second;
    Subscription first = fired.Add([&] {
        ++calls;
        first.Dispose();
        second.Dispose();  // removed before its turn: skipped
    });
    second = fired.Add([&] { calls += 100; });
    fired.Invoke();
    fired.Invoke();
    // A result of 101 would mean the second handler ran despite being disposed; 2 would mean the
    // first survived its own disposal.
    EXPECT_EQ(calls, 1);
}

TEST(Event, SubscriptionOutlivingTheEventIsHarmless) {
    Subscription s;
    {
        Event<> e;
        s = e.Add([] {});
    }
    s.Dispose();
    SUCCEED();
}
