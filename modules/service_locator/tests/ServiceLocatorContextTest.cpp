/*
 * Exercises the context through its public calls: look-up before and after composition, factories
 * that depend on each other, fail or form cycles, disposal, borrowed pointers and table growth.
 * Type ids are shared by the whole process, so the growth tests first advance the counter to reach
 * a chosen id. Warnings are observed through the logger. The last test checks the order in which
 * processors fill a context.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "service_locator/api/ScriptableContextProcessor.h"
#include "service_locator/api/ServiceLocatorContext.h"

using namespace qmodules::service_locator;
using namespace qmodules::value_logger;

namespace {
// Each N makes a separate key type with its own id, so tests can take fresh types without
// declaring new ones.
template <int N>
struct Svc {
    int value = N;
};
struct Storage {
    int builds = 0;
};
struct Tracker {
    std::shared_ptr<Storage> storage;
};
struct SelfNeeding {};
struct CycleA {};
struct CycleB {};

// Collects warning texts while it lives. The observer holds this, so the destructor must remove it
// before the vector goes away.
class WarningCapture {
  public:
    WarningCapture() {
        LoggerManager::SetEntryObserver([this](LogLevel level, const LogEntry& e) {
            if (level == LogLevel::WARN) warnings.push_back(e.Log);
        });
    }
    ~WarningCapture() { LoggerManager::SetEntryObserver(nullptr); }
    std::vector<std::string> warnings;
};

// Advances the process-wide id counter so that the next new key type gets `id`.
void BurnIdsUpTo(std::uint16_t id) {
    // The counter cannot be moved back. A failed assertion returns from this helper only, not from
    // the calling test.
    ASSERT_LE(ContextData::PeekNextId(), id) << "too many key types used before this test";
    while (ContextData::PeekNextId() < id) ContextData::GetNextId();
}
}  // namespace

TEST(ServiceLocatorContext, Hello) {
    ServiceLocatorContext context;
    context.Set(std::make_shared<Storage>());
    context.SetFactory<Tracker>(
        [](AbstractContext& c) { return std::make_shared<Tracker>(Tracker{c.Get<Storage>()}); });
    context.CompleteComposition();
    auto tracker = context.Get<Tracker>();
    ASSERT_TRUE(tracker);
    // The factory's look-up and the later one must share a single Storage.
    EXPECT_EQ(tracker->storage, context.Get<Storage>());
}

TEST(ServiceLocatorContext, LookUpBeforeAndAfterComposition) {
    ServiceLocatorContext context;
    EXPECT_EQ(context.Get<Svc<1>>(), nullptr);  // never registered
    int builds = 0;
    context.SetFactory<Svc<2>>([&](AbstractContext&) {
        ++builds;
        return std::make_shared<Svc<2>>();
    });
    auto instance = std::make_shared<Svc<3>>();
    context.Set(instance);
    EXPECT_EQ(context.Get<Svc<3>>(), instance);
    auto early = context.Get<Svc<2>>();  // built on the spot
    EXPECT_EQ(builds, 1);
    context.CompleteComposition();
    EXPECT_EQ(builds, 1);  // not built a second time
    // The early look-up replaced the factory with its instance, so composition found nothing left
    // to run for this type.
    EXPECT_EQ(context.Get<Svc<2>>(), early);
    EXPECT_EQ(context.Get<Svc<1>>(), nullptr);
    EXPECT_TRUE(context.IsComposed());
}

// Tracker takes slot 0 and Storage slot 1. Composition starts with Tracker, whose factory builds
// Storage through Get; when the loop reaches slot 1 the factory is gone, so the count stays at 1.
TEST(ServiceLocatorContext, FactoryGetsADependencyRegisteredLater) {
    ServiceLocatorContext context;
    context.SetFactory<Tracker>(
        [](AbstractContext& c) { return std::make_shared<Tracker>(Tracker{c.Get<Storage>()}); });
    int storageBuilds = 0;
    context.SetFactory<Storage>([&](AbstractContext&) {
        ++storageBuilds;
        return std::make_shared<Storage>();
    });
    context.CompleteComposition();
    EXPECT_EQ(storageBuilds, 1);
    EXPECT_EQ(context.Get<Tracker>()->storage, context.Get<Storage>());
}

TEST(ServiceLocatorContext, FactoryExceptionPropagatesAndLeavesItUncomposed) {
    ServiceLocatorContext context;
    context.SetFactory<Svc<4>>(
        [](AbstractContext&) -> std::shared_ptr<Svc<4>> { throw std::runtime_error("bad"); });
    int later = 0;
    context.SetFactory<Svc<5>>([&](AbstractContext&) {
        ++later;
        return std::make_shared<Svc<5>>();
    });
    EXPECT_THROW(context.CompleteComposition(), std::runtime_error);
    EXPECT_FALSE(context.IsComposed());
    // Factories run in slot order and the exception leaves the loop at the first, so the second
    // never starts.
    EXPECT_EQ(later, 0);
}

TEST(ServiceLocatorContext, FactoryCyclesAreReportedNamingTheType) {
    ServiceLocatorContext direct;
    direct.SetFactory<SelfNeeding>([](AbstractContext& c) {
        // This nested look-up finds the slot already marked as building and throws, so the line
        // after it is not reached.
        c.Get<SelfNeeding>();
        return std::make_shared<SelfNeeding>();
    });
    try {
        direct.CompleteComposition();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        // The quotes are part of the expected text, so the bare type name must appear without its
        // namespace.
        EXPECT_NE(std::string(e.what()).find("'SelfNeeding'"), std::string::npos) << e.what();
    }

    ServiceLocatorContext indirect;
    indirect.SetFactory<CycleA>([](AbstractContext& c) {
        c.Get<CycleB>();
        return std::make_shared<CycleA>();
    });
    indirect.SetFactory<CycleB>([](AbstractContext& c) {
        c.Get<CycleA>();
        return std::make_shared<CycleB>();
    });
    // Get marks CycleB and runs its factory, which builds CycleA, whose factory asks for CycleB
    // again. This shows that cycles are caught without CompleteComposition too.
    EXPECT_THROW(indirect.Get<CycleB>(), std::logic_error);
}

TEST(ServiceLocatorContext, DisposeForgetsWithoutDisposing) {
    struct Counted {
        explicit Counted(int* d) : disposed(d) {}
        int* disposed;
        // Counts destructions, so a service destroyed along with the context would show up.
        ~Counted() { ++*disposed; }
    };
    int disposed = 0;
    auto kept = std::make_shared<Counted>(&disposed);
    ServiceLocatorContext context;
    context.Set(kept);
    context.CompleteComposition();
    context.Dispose();
    EXPECT_EQ(context.Get<Counted>(), nullptr);
    EXPECT_EQ(disposed, 0);
    // Only the local pointer is left: the context gave up its reference, and the object is still
    // alive.
    EXPECT_EQ(kept.use_count(), 1);
}

TEST(ServiceLocatorContext, BorrowedLookUpFollowsTheRulesOfGet) {
    ServiceLocatorContext context;
    AbstractContext& abstract = context;
    // Through the concrete context and through the abstract one, borrowed and shared agree.
    auto agree = [&]<class T>(const char* when) {
        // Get runs first and would build a waiting factory itself, so a case about borrowed
        // look-up running a factory must call GetBorrowed before this helper.
        T* expected = context.Get<T>().get();
        EXPECT_EQ(context.GetBorrowed<T>(), expected) << when;
        EXPECT_EQ(abstract.GetBorrowed<T>(), expected) << when;
        return expected;
    };
    EXPECT_EQ(agree.operator()<Svc<8>>("never registered"), nullptr);

    auto instance = std::make_shared<Svc<9>>();
    context.Set(instance);
    EXPECT_EQ(agree.operator()<Svc<9>>("an instance"), instance.get());

    int builds = 0;
    context.SetFactory<Svc<10>>([&](AbstractContext&) {
        ++builds;
        return std::make_shared<Svc<10>>();
    });
    Svc<10>* early = context.GetBorrowed<Svc<10>>();  // a borrowed look-up runs the factory too
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(agree.operator()<Svc<10>>("built before composition"), early);

    // A null result counts as built: the type ends up with an empty instance and both look-ups
    // return null.
    context.SetFactory<Svc<11>>([](AbstractContext&) { return std::shared_ptr<Svc<11>>(); });
    context.CompleteComposition();
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(agree.operator()<Svc<10>>("after composition"), early);
    EXPECT_EQ(agree.operator()<Svc<11>>("a factory that built nothing"), nullptr);

    // Registered again, the type resolves to the newer instance.
    auto newer = std::make_shared<Svc<9>>();
    // Registration after composition works for instances, and Register must refresh the cached
    // pointer or the borrowed look-up would still return the older object.
    context.Set(newer);
    EXPECT_EQ(agree.operator()<Svc<9>>("registered again"), newer.get());

    context.Dispose();
    // Svc<9> was registered as an instance and Svc<10> through a factory; neither may leave a
    // stale pointer behind.
    EXPECT_EQ(agree.operator()<Svc<9>>("disposed"), nullptr);
    EXPECT_EQ(agree.operator()<Svc<10>>("disposed"), nullptr);
}

TEST(ServiceLocatorContext, HighestPowerOfTwo) {
    // Covers the smallest input, exact powers, which stay as they are, and values just above a
    // power, which round up.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {3, 4}, {129, 256}, {256, 256}};
    for (auto [v, expected] : cases) EXPECT_EQ(ServiceLocatorContext::GetHighestPowerOfTwo(v), expected) << v;
}

TEST(ServiceLocatorContext, TablesGrowWithAWarning) {
    WarningCapture capture;
    ServiceLocatorContext dense;
    // 65 registrations of one type: every registration takes a new slot.
    for (int i = 0; i < 64; ++i) dense.Set(std::make_shared<Svc<6>>());
    // The 64 registrations fill the initial dense table exactly, without growing it.
    EXPECT_TRUE(capture.warnings.empty());
    // The 65th needs slot 64, one past the end, so the table doubles to 128 with one warning.
    dense.Set(std::make_shared<Svc<6>>());
    EXPECT_EQ(dense.DenseSize(), 128u);
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_NE(capture.warnings[0].find("increase the denseInitialSize at least to 128"), std::string::npos);

    capture.warnings.clear();
    // Ids 0 to 127 fit the initial direct table, so 128 is the first that forces growth. Svc<128>
    // must not have received an id earlier.
    BurnIdsUpTo(128);
    ServiceLocatorContext direct;
    direct.Set(std::make_shared<Svc<128>>());
    EXPECT_EQ(ContextEntity<Svc<128>>::Id(), 128);
    EXPECT_EQ(direct.DirectSize(), 256u);
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_NE(capture.warnings[0].find("increase the directInitialSize at least to 256"), std::string::npos);

    // An id beyond the table reads null without growing it.
    ServiceLocatorContext small;
    // Ids are shared but tables are not: this context still has 128 entries, and a look-up checks
    // the range instead of resizing.
    EXPECT_EQ(small.Get<Svc<128>>(), nullptr);
    EXPECT_EQ(small.DirectSize(), 128u);

    BurnIdsUpTo(200);
    ServiceLocatorContext other;
    other.Set(std::make_shared<Svc<200>>());
    // Id 200 needs 201 entries, which rounds up to 256 in one step.
    EXPECT_EQ(other.DirectSize(), 256u);
}

TEST(ServiceLocatorContext, TypeIdsAreSharedByEveryContext) {
    ServiceLocatorContext first;
    first.Set(std::make_shared<Svc<7>>());
    const auto id = ContextEntity<Svc<7>>::Id();
    ServiceLocatorContext second;
    second.Set(std::make_shared<Svc<7>>());
    // Registering the type in a second context must reuse its id, not draw a new one.
    EXPECT_EQ(ContextEntity<Svc<7>>::Id(), id);
    EXPECT_TRUE(second.Get<Svc<7>>());
}

namespace {
// Registers no services; it only writes each call into a list shared by the processors. The order
// pointer must be set before PrefillContext runs.
struct RecordingProcessor : ScriptableContextProcessor {
    std::vector<std::string>* order;
    std::string name;
    void ComposeImmediateSystems(ServiceLocatorContext&) override { order->push_back(name + ":immediate"); }
    void ComposeDeferredSystems(ServiceLocatorContext&) override { order->push_back(name + ":deferred"); }
};
}  // namespace

TEST(ContextArbiter, EachProcessorComposesImmediateThenDeferredBeforeTheNext) {
    std::vector<std::string> order;
    auto a = std::make_shared<RecordingProcessor>();
    a->order = &order;
    a->name = "a";
    auto b = std::make_shared<RecordingProcessor>();
    b->order = &order;
    b->name = "b";
    ServiceLocatorContext context;
    ContextArbiter::PrefillContext(context, {a, b});
    // Composition goes processor by processor, not phase by phase: b's immediate step comes after
    // a's deferred one.
    EXPECT_EQ(order, (std::vector<std::string>{"a:immediate", "a:deferred", "b:immediate", "b:deferred"}));
}
