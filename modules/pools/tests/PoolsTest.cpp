/*
 * Exercises both pools through their static calls: prefill, reuse, the cap of 50, dropping a list
 * pool, and use from several threads. A pool lives as long as the process, so what one test leaves
 * in it would show up in the next; the tests that check counts therefore pick an Item<N> that no
 * other test uses with that pool. A collection goes back only through an explicit Release by move,
 * since a Pointer that merely goes out of scope destroys its collection. Several counts below
 * depend on that difference.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pools/api/DictionaryPool.h"
#include "pools/api/ListPool.h"

using namespace qmodules::pools;

namespace {
// Each test uses element types of its own, so it sees a fresh instantiation.
template <int N>
struct Item {
    // Item stays an aggregate, so `{}` gives N and `Item<8>{t}` stores t instead.
    int value = N;
};
}  // namespace

TEST(Pools, Hello) {
    auto names = ListPool<std::string>::Get();
    names->push_back("ball");
    ListPool<std::string>::Release(std::move(names));

    auto parameters = DictionaryPool<std::string, int>::Get();
    (*parameters)["level"] = 3;
    DictionaryPool<std::string, int>::Release(std::move(parameters));
}

TEST(Pools, FreshInstantiationHandsOutFivePrefilledThenNew) {
    using Pool = ListPool<Item<1>>;
    // This call is itself the first use of the pool: it builds the stack and its prefill, so the
    // count is 5 and not 0.
    EXPECT_EQ(Pool::PooledCount(), 5u);
    std::vector<Pool::Pointer> lists;
    for (int i = 0; i < 6; ++i) {
        lists.push_back(Pool::Get());
        EXPECT_TRUE(lists.back()->empty());
        EXPECT_GE(lists.back()->capacity(), 20u);
        // The first Get leaves 4 and the fifth leaves 0. The sixth finds the stack empty and makes
        // a new list, so the count stays 0; the condition also keeps the unsigned 4 - 5 from
        // wrapping.
        EXPECT_EQ(Pool::PooledCount(), i < 5 ? 4u - i : 0u);
    }
    for (auto& list : lists) Pool::Release(std::move(list));
    // The sixth list is kept too, because Release does not ask where a list came from, only
    // whether fewer than 50 are held.
    EXPECT_EQ(Pool::PooledCount(), 6u);

    using Dict = DictionaryPool<int, Item<1>>;
    EXPECT_EQ(Dict::PooledCount(), 5u);
    std::vector<Dict::Pointer> dictionaries;
    for (int i = 0; i < 6; ++i) {
        dictionaries.push_back(Dict::Get());
        EXPECT_TRUE(dictionaries.back()->empty());
        // Buckets times the load factor is the number of entries a map takes before it rehashes,
        // which is what reserve(20) promises.
        EXPECT_GE(dictionaries.back()->bucket_count() * dictionaries.back()->max_load_factor(), 20.0f);
        EXPECT_EQ(Dict::PooledCount(), i < 5 ? 4u - i : 0u);
    }
    for (auto& d : dictionaries) Dict::Release(std::move(d));
    EXPECT_EQ(Dict::PooledCount(), 6u);
}

TEST(Pools, ReleasedCollectionComesBackEmptyAndTheSame) {
    using Pool = ListPool<Item<2>>;
    auto list = Pool::Get();
    // Growing past the reserved 20 forces a reallocation, so the capacity checked below can't be
    // that of an untouched list.
    list->resize(64);
    const auto* address = list.get();
    const auto capacity = list->capacity();
    Pool::Release(std::move(list));
    auto again = Pool::Get();
    // The stack is last in, first out, so the list just released is on top of the four prefilled
    // ones.
    EXPECT_EQ(again.get(), address);
    EXPECT_TRUE(again->empty());
    EXPECT_EQ(again->capacity(), capacity);  // grown capacity is kept

    using Dict = DictionaryPool<std::string, Item<2>>;
    auto d = Dict::Get();
    // A hundred entries outgrow the buckets reserved for 20, so an equal bucket count later shows
    // that the grown table survived clear().
    for (int i = 0; i < 100; ++i) (*d)[std::to_string(i)] = {};
    const auto* dAddress = d.get();
    const auto buckets = d->bucket_count();
    Dict::Release(std::move(d));
    auto dAgain = Dict::Get();
    EXPECT_EQ(dAgain.get(), dAddress);
    EXPECT_TRUE(dAgain->empty());
    EXPECT_EQ(dAgain->bucket_count(), buckets);
}

TEST(Pools, HoldsAtMostFifty) {
    using Pool = ListPool<Item<3>>;
    // Drain the prefill, then release 51 lists marked by a capacity no new list has.
    std::vector<Pool::Pointer> prefilled;
    for (int i = 0; i < 5; ++i) prefilled.push_back(Pool::Get());
    // The first 50 fill the pool; TryPush hands the 51st back and it is destroyed.
    for (int i = 0; i < 51; ++i) {
        auto list = std::make_unique<Pool::List>();
        list->reserve(100);
        Pool::Release(std::move(list));
    }
    EXPECT_EQ(Pool::PooledCount(), 50u);
    // Each list is a temporary that dies at the end of the statement without being released, so
    // every round takes one out of the pool and the 50th empties it.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Pool::Get()->capacity(), 100u) << "get " << i;
    auto fresh = Pool::Get();
    EXPECT_EQ(fresh->capacity(), 20u);

    using Dict = DictionaryPool<int, Item<3>>;
    // The prefill already holds 5, so 45 of these are kept and the other 15 destroyed.
    for (int i = 0; i < 60; ++i) Dict::Release(std::make_unique<Dict::Dictionary>());
    EXPECT_EQ(Dict::PooledCount(), 50u);
}

TEST(Pools, DisposePoolDropsOnlyThatInstantiation) {
    using Dropped = ListPool<Item<4>>;
    using Other = ListPool<Item<5>>;
    // Taken before the drop, so it belongs to the caller and DisposePool doesn't touch it.
    auto kept = Dropped::Get();
    kept->push_back({});
    Dropped::DisposePool();
    EXPECT_EQ(Dropped::PooledCount(), 0u);

    Dropped::Release(std::move(kept));  // destroyed, not pooled
    std::set<const void*> handedOut;
    // Keeps the lists alive during the loop; a freed list's address could be reused and make the
    // set smaller than 8.
    std::vector<Dropped::Pointer> live;
    for (int i = 0; i < 8; ++i) {
        auto list = Dropped::Get();
        EXPECT_TRUE(list->empty());
        EXPECT_EQ(list->capacity(), 0u);  // new, without reserved capacity
        handedOut.insert(list.get());
        live.push_back(std::move(list));
    }
    // Released lists are never handed out again: every Get above made a distinct live list, and
    // releasing them all leaves the pool empty.
    EXPECT_EQ(handedOut.size(), 8u);
    for (auto& list : live) Dropped::Release(std::move(list));
    EXPECT_EQ(Dropped::PooledCount(), 0u);
    EXPECT_EQ(Dropped::Get()->capacity(), 0u);

    // Item<5> has a slot of its own, first created here, after the other pool was dropped.
    EXPECT_EQ(Other::PooledCount(), 5u);
    EXPECT_GE(Other::Get()->capacity(), 20u);
}

TEST(Pools, InstantiationsNeverExchangeCollections) {
    using A = ListPool<Item<6>>;
    using B = ListPool<Item<7>>;
    auto a = A::Get();
    a->reserve(300);
    A::Release(std::move(a));
    // One list went out of the five and came back, so the count is 5 again.
    EXPECT_EQ(A::PooledCount(), 5u);
    EXPECT_EQ(B::PooledCount(), 5u);
    // Takes all five of B's lists; the one grown to 300 would show up here if the pools were
    // shared.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(B::Get()->capacity(), 20u);
    EXPECT_EQ(A::Get()->capacity(), 300u);

    using D1 = DictionaryPool<int, Item<6>>;
    using D2 = DictionaryPool<int, Item<7>>;
    D1::Release(std::make_unique<D1::Dictionary>());
    // Five prefilled maps plus the one made by the caller.
    EXPECT_EQ(D1::PooledCount(), 6u);
    EXPECT_EQ(D2::PooledCount(), 5u);
}

// Gets and releases from several threads while another drops the list pool halfway. Nothing may
// crash or race (this suite also runs under ThreadSanitizer), and afterwards the pool stays dropped.
TEST(Pools, ConcurrentGetReleaseAndDisposePool) {
    using Pool = ListPool<Item<8>>;
    using Dict = DictionaryPool<int, Item<8>>;
    constexpr int kThreads = 8;
    constexpr int kRounds = 4000;
    // Counts finished rounds over all threads: 8 * 4000 = 32000, so the drop waits for 16000 and
    // lands while the workers are still busy.
    std::atomic<int> operations{0};
    // Holds the threads back until all are created, so that their work overlaps.
    std::atomic<bool> start{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!start.load()) std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i) {
                auto list = Pool::Get();
                EXPECT_TRUE(list->empty());
                // Leaves something in the list, so a list handed out again without being cleared
                // would fail the check above.
                list->push_back(Item<8>{t});
                auto dict = Dict::Get();
                EXPECT_TRUE(dict->empty());
                (*dict)[i] = Item<8>{t};
                Pool::Release(std::move(list));
                Dict::Release(std::move(dict));
                operations.fetch_add(1);
            }
        });
    }
    threads.emplace_back([&] {
        while (!start.load()) std::this_thread::yield();
        while (operations.load() < kThreads * kRounds / 2) std::this_thread::yield();
        Pool::DisposePool();
    });
    start.store(true);
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(Pool::PooledCount(), 0u);
    EXPECT_EQ(Pool::Get()->capacity(), 0u);
    EXPECT_LE(Dict::PooledCount(), 50u);
    // Every map was released before the join, so the pool can't be empty.
    EXPECT_GE(Dict::PooledCount(), 1u);
}
