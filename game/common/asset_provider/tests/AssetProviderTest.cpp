/*
 * Drives keyed providers through a frame loop stepped by hand and checks what callers receive and
 * how many handles stay live. The fixture's asset system finishes loads one frame late, so a test
 * can cancel, dispose or drop a provider while a load runs, then step a frame and read the task.
 * The loads map counts loader runs, which shows whether requests shared a load, and
 * LiveHandleCount shows whether handles were released. Exceptions that nobody observed are
 * collected, and some tests require that there are none.
 */
#include <gtest/gtest.h>

#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "asset_provider/AssetProviderFactory.h"
#include "asset_provider/KeyedAssetProvider.h"
#include "engine/testing/TestLoop.h"

namespace {

using engine::assets::Asset;
using engine::assets::ObjectTemplate;
using engine::tasks::CancellationTokenSource;
using engine::tasks::OperationCanceledException;
using engine::tasks::Task;
using game::AssetProviderFactory;
using game::IAssetProvider;

struct TuningAsset : Asset {
    int value = 7;
};
// An asset type that TuningAsset does not derive from, so casting the loaded "Tuning" to it gives
// null.
struct OtherAsset : Asset {};

void RegisterBox(engine::assets::AssetSystem& system) {
    system.RegisterTemplate(
        "Box", [](engine::Scene& s, engine::SceneObject* p) { return s.CreateObject("Box", p); });
}

// A private asset system with a template "Box" and a settings-like asset "Tuning", counting loads.
// Its loads complete on the next frame, so that a load can be seen while it runs.
class AssetProviderTest : public ::testing::Test {
  protected:
    AssetProviderTest() {
        RegisterBox(system);
        system.RegisterLoader("Tuning", [this] {
            ++loads["Tuning"];
            return std::make_shared<TuningAsset>();
        });
        // The handler captures this fixture, so the destructor has to put the previous one back
        // before the fixture is gone.
        previous = engine::tasks::SetUnobservedExceptionHandler(
            [this](std::exception_ptr e) { unobserved.push_back(e); });
    }
    ~AssetProviderTest() override { engine::tasks::SetUnobservedExceptionHandler(previous); }

    template <class T>
    std::shared_ptr<T> Result(Task<std::shared_ptr<T>>& task) {
        // The wait is bounded, so a task that never completes gives a recorded failure and null
        // instead of a hang. A failed task rethrows its error from GetResult.
        EXPECT_TRUE(loop.RunUntil([&] { return task.IsCompleted(); }, 10));
        return task.IsCompleted() ? task.GetResult() : nullptr;
    }

    engine::testkit::TestLoop loop;
    // Declaration order matters: the factory needs the system and the provider needs the factory.
    // Destruction runs backwards, so the provider goes before the system it points to.
    engine::assets::AssetSystem system{engine::assets::LoadCompletion::NextFrame};
    AssetProviderFactory factory{system};
    std::shared_ptr<IAssetProvider> provider = factory.Create();
    std::map<std::string, int> loads;
    std::vector<std::exception_ptr> unobserved;
    engine::tasks::UnobservedExceptionHandler previous;
};

TEST_F(AssetProviderTest, Hello) {
    // Each owner makes its own provider, loads typed assets by key, and disposes it at its end.
    engine::assets::AssetSystem catalogue;
    RegisterBox(catalogue);
    // The factory is a temporary. The provider is given the asset system, not the factory, so it
    // can outlive it.
    std::shared_ptr<IAssetProvider> assets = AssetProviderFactory(catalogue).Create();
    Task<std::shared_ptr<ObjectTemplate>> load = assets->LoadAsset<ObjectTemplate>("Box");
    ASSERT_TRUE(load.IsCompleted());  // the catalogue is in memory: no frame to wait
    std::shared_ptr<ObjectTemplate> box = load.GetResult();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Instantiate(loop.GetScene())->Name(), "Box");
    assets->Dispose();  // releases what it loaded, one frame later
    // Still 1 because Dispose only schedules the release; the handle goes when the next frame
    // runs.
    EXPECT_EQ(catalogue.LiveHandleCount(), 1);
    loop.RunFrames(1);
    EXPECT_EQ(catalogue.LiveHandleCount(), 0);
}

TEST_F(AssetProviderTest, RequestsForOneKeyShareOneLoad) {
    auto first = provider->LoadAsset<TuningAsset>("Tuning");
    auto second = provider->LoadAsset<TuningAsset>("Tuning");  // joins the running load
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_FALSE(second.IsCompleted());
    auto a = Result(first);
    auto b = Result(second);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    // The handle is finished by now, so Load returns its result without a wait and the task is
    // complete on return.
    auto third = provider->LoadAsset<TuningAsset>("Tuning");
    ASSERT_TRUE(third.IsCompleted()) << "a finished key costs a look-up";
    EXPECT_EQ(third.GetResult(), a);
    EXPECT_EQ(loads["Tuning"], 1);
    // Three requests, one handle: the second joined the running load and the third found the
    // finished one.
    EXPECT_EQ(system.LiveHandleCount(), 1);

    // This provider is a temporary, destroyed at the end of the statement while its load runs. The
    // running coroutine co-owns the State, so the load still completes.
    auto elsewhere = factory.Create()->LoadAsset<TuningAsset>("Tuning");
    EXPECT_TRUE(Result(elsewhere));
    EXPECT_EQ(loads["Tuning"], 2) << "every provider has its own cache";
}

TEST_F(AssetProviderTest, ARequestOfAnIncompatibleTypeAnswersNull) {
    enum class When { AfterTheLoad, WhileItRuns };
    struct Case {
        const char* name;
        bool wrongTypeFirst;
        When when;  // when the second request is made
    };
    const Case cases[] = {
        {"wrong type after a finished load", false, When::AfterTheLoad},
        {"wrong type joins the running load", false, When::WhileItRuns},
        {"wrong type first, right type after", true, When::AfterTheLoad},
        {"wrong type first, right type joins", true, When::WhileItRuns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = factory.Create();
        // Returns the base type so that one variable can hold either request. The coroutine
        // reaches `p` through the lambda object, so both must outlive the request; each case
        // completes its tasks before the iteration ends.
        auto request = [&](bool wrong) -> Task<std::shared_ptr<Asset>> {
            if (wrong) co_return co_await p->LoadAsset<OtherAsset>("Tuning");
            co_return co_await p->LoadAsset<TuningAsset>("Tuning");
        };
        auto first = request(c.wrongTypeFirst);
        // One frame finishes the first load, so the second request meets a finished handle.
        // Without it the second request joins the load while it runs.
        if (c.when == When::AfterTheLoad) loop.RunFrames(1);
        auto second = request(!c.wrongTypeFirst);
        loop.RunFrames(1);
        ASSERT_TRUE(first.IsCompleted() && second.IsCompleted());
        // Picks results by type, not by order. With wrongTypeFirst the first request asked for
        // OtherAsset, so the second holds the asset and the first must be null.
        auto right = c.wrongTypeFirst ? second.GetResult() : first.GetResult();
        auto wrong = c.wrongTypeFirst ? first.GetResult() : second.GetResult();
        EXPECT_TRUE(std::dynamic_pointer_cast<TuningAsset>(right));
        EXPECT_EQ(wrong, nullptr);
    }
    // Eight requests over four providers make four loads: a type mismatch neither drops the cached
    // handle nor starts another load.
    EXPECT_EQ(loads["Tuning"], 4) << "one load per provider";
    EXPECT_TRUE(unobserved.empty());
}

TEST_F(AssetProviderTest, ACancelledCallerFailsAloneAndTheAssetStaysCached) {
    CancellationTokenSource source;
    // This request must come first: only the one that starts the load looks at its token when the
    // load completes.
    auto cancelled = provider->LoadAsset<TuningAsset>("Tuning", source.Token());
    auto other = provider->LoadAsset<TuningAsset>("Tuning");
    source.Cancel();
    EXPECT_FALSE(cancelled.IsCompleted()) << "the load is never aborted; the caller waits for it";
    loop.RunFrames(1);
    ASSERT_TRUE(cancelled.IsCompleted());
    EXPECT_THROW(cancelled.GetResult(), OperationCanceledException);
    ASSERT_TRUE(other.IsCompleted());
    EXPECT_TRUE(other.GetResult()) << "other callers of the key are not affected";

    CancellationTokenSource live;
    // The cancelled request left its handle in the cache, so this one is answered from it at once
    // and the loader count stays at 1.
    auto later = provider->LoadAsset<TuningAsset>("Tuning", live.Token());
    ASSERT_TRUE(later.IsCompleted());
    EXPECT_TRUE(later.GetResult());
    EXPECT_EQ(loads["Tuning"], 1);
}

TEST_F(AssetProviderTest, AfterDisposeRequestsAnswerNullAndHandlesGoOneFrameLater) {
    auto load = provider->LoadAsset<TuningAsset>("Tuning");
    auto box = provider->LoadAsset<ObjectTemplate>("Box");
    ASSERT_TRUE(Result(load));
    ASSERT_TRUE(Result(box));
    EXPECT_EQ(system.LiveHandleCount(), 2);

    provider->Dispose();
    // "Tuning" is still cached and its handle still live, yet the answer is null because Load
    // checks for disposal before it looks in the cache.
    auto afterDispose = provider->LoadAsset<TuningAsset>("Tuning");
    ASSERT_TRUE(afterDispose.IsCompleted());
    EXPECT_EQ(afterDispose.GetResult(), nullptr);
    // No loader is registered for this key. Null instead of an error shows that a disposed
    // provider does not start a load at all.
    auto unknown = provider->LoadAsset<TuningAsset>("NeverLoaded");
    ASSERT_TRUE(unknown.IsCompleted());
    EXPECT_EQ(unknown.GetResult(), nullptr);
    EXPECT_EQ(system.LiveHandleCount(), 2) << "not in the frame of Dispose";

    loop.RunFrames(1);
    EXPECT_EQ(system.LiveHandleCount(), 0);
    provider->Dispose();  // once is enough; a second call changes nothing
    loop.RunFrames(1);
    EXPECT_EQ(system.LiveHandleCount(), 0);
    EXPECT_EQ(loads["Tuning"], 1);
}

// A load still running when its provider is disposed must not hand out an asset whose handle is
// being released: it answers null like every other request to a disposed provider.
TEST_F(AssetProviderTest, ALoadFinishingAfterDisposeAnswersNullAndIsReleased) {
    struct Case {
        const char* name;
        bool cancelCaller;
    };
    for (const Case c : {Case{"live caller", false}, Case{"cancelled caller", true}}) {
        SCOPED_TRACE(c.name);
        auto p = factory.Create();
        CancellationTokenSource source;
        auto starter = p->LoadAsset<TuningAsset>("Tuning", source.Token());
        auto joiner = p->LoadAsset<TuningAsset>("Tuning");
        // Includes the handle of this case's running load, which starter and joiner share. The
        // count is 1 here in both cases and must drop to 0.
        const int liveBefore = system.LiveHandleCount();
        if (c.cancelCaller) source.Cancel();  // the owner cancels, then disposes
        p->Dispose();
        // Both the finished load and the delayed release resume in this frame and release the same
        // handle, in either order.
        loop.RunFrames(1);
        ASSERT_TRUE(starter.IsCompleted());
        ASSERT_TRUE(joiner.IsCompleted());
        if (c.cancelCaller) {
            // Load checks the caller's token before the second disposal check, so cancellation
            // wins over the null answer.
            EXPECT_THROW(starter.GetResult(), OperationCanceledException)
                << "a cancelled caller still sees cancellation";
        } else {
            EXPECT_EQ(starter.GetResult(), nullptr);
        }
        // Null in both cases: the joiner passed no token, and the starter's cancellation does not
        // reach it.
        EXPECT_EQ(joiner.GetResult(), nullptr);
        EXPECT_EQ(system.LiveHandleCount(), liveBefore - 1);
        // A further frame would expose a late second release that lowered the count again.
        loop.RunFrames(1);
        EXPECT_EQ(system.LiveHandleCount(), liveBefore - 1) << "released once";
    }
    EXPECT_TRUE(unobserved.empty());
}

TEST_F(AssetProviderTest, AFailedLoadFailsItsCallersAndLaterAnswersNull) {
    // No loader is registered for this key, so the load ends in an error once the frame runs.
    auto first = provider->LoadAsset<ObjectTemplate>("Nope");
    auto joined = provider->LoadAsset<ObjectTemplate>("Nope");
    loop.RunFrames(1);
    ASSERT_TRUE(first.IsCompleted());
    // Written out as try and catch because the message is checked as well as the type.
    try {
        first.GetResult();
        ADD_FAILURE() << "the load should fail";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid key 'Nope'");
    }
    // The joined request waits on the same handle, so it fails with the load too.
    EXPECT_THROW(joined.GetResult(), std::runtime_error);
    // The failed handle is finished, so Load returns its empty result: no second attempt is made
    // and no error is thrown.
    auto later = provider->LoadAsset<ObjectTemplate>("Nope");
    ASSERT_TRUE(later.IsCompleted());
    EXPECT_EQ(later.GetResult(), nullptr) << "the finished, failed handle stays cached";
    provider->Dispose();
    loop.RunFrames(1);
    EXPECT_EQ(system.LiveHandleCount(), 0);
}

TEST_F(AssetProviderTest, AProviderMayBeDroppedWhileItsLoadsRun) {
    auto load = provider->LoadAsset<TuningAsset>("Tuning");
    // Dropping is not disposing: the token source is never cancelled, so the load still hands out
    // its asset instead of null.
    provider.reset();
    loop.RunFrames(1);
    ASSERT_TRUE(load.IsCompleted());
    EXPECT_TRUE(load.GetResult());
}

TEST_F(AssetProviderTest, ShutdownWhileLoadingEndsTheRequestAndReleases) {
    auto load = provider->LoadAsset<TuningAsset>("Tuning");
    provider->Dispose();
    // Shutdown ends both waits without another frame. The delayed release catches that and
    // releases at once.
    loop.Loop().Shutdown();
    ASSERT_TRUE(load.IsCompleted());
    // The caller passed no token, so this exception comes from the interrupted wait. Load rethrows
    // it ahead of the null answer for a disposed provider.
    EXPECT_THROW(load.GetResult(), OperationCanceledException);
    EXPECT_EQ(system.LiveHandleCount(), 0);
}

}  // namespace
