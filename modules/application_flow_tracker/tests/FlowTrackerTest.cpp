/*
 * Drives the tracker with a test loop and scene broadcasts, and checks start order, waiting,
 * failures and lifetime. Recorder handlers write to a shared journal, and its exact contents show
 * the order of events. Handlers that wait advance only when the loop runs frames, so the journal
 * right after a call shows what ran synchronously. Some tests call the tracker directly; those
 * that go through the view need Initialize and then a frame before they broadcast. Handles are
 * kept in variables because dropping one unsubscribes.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "application_flow_tracker/api/FlowTrackerFactory.h"
#include "application_flow_tracker/contextprocessor/ApplicationFlowTrackerContextProcessorScriptable.h"
#include "application_flow_tracker/implementation/FlowTrackerView.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/tasks/Awaiters.h"
#include "engine/testing/TestLoop.h"
#include "pools/api/ListPool.h"
#include "service_locator/api/ServiceLocatorContext.h"

using namespace qmodules::application_flow_tracker;
using namespace qmodules::value_logger;
using engine::tasks::Task;

namespace {

// Records "<name> start <flag>" when called and "<name> end" when its task finishes; waits the
// given number of frames in between.
class Recorder final : public IPauseSubscription, public IFocusSubscription {
  public:
    // The journal is held by reference and must outlive the recorder; here it is a fixture member
    // while the recorders are locals of the test.
    Recorder(std::string name, std::vector<std::string>& journal, int frames = 0)
        : _name(std::move(name)), _journal(journal), _frames(frames) {}

    Task<void> HandlePauseAsync(bool pauseStatus) override { return Run("pause", pauseStatus); }
    Task<void> HandleFocusAsync(bool hasFocus) override { return Run("focus", hasFocus); }

    // Read at each call, so a test can change it between two fan-outs.
    bool throwOnStart = false;
    // Read after the waits, so the start line is still written but the end line is not.
    bool failInTask = false;

  private:
    Task<void> Run(std::string kind, bool flag) {
        // Run is not a coroutine, so this exception leaves the handler call itself and breaks off
        // the fan-out's walk. The one in Body is stored in the task and surfaces only when the
        // task is awaited or its result is read.
        if (throwOnStart) throw std::runtime_error(_name + " refused");
        return Body(std::move(kind), flag);
    }
    // The text is taken by value so that the coroutine owns it across the frames it waits.
    Task<void> Body(std::string kind, bool flag) {
        _journal.push_back(_name + " " + kind + " " + (flag ? "true" : "false"));
        // With 0 frames the loop never waits, and both journal lines are written before the
        // handler call returns.
        for (int i = 0; i < _frames; ++i) co_await engine::tasks::NextFrame();
        if (failInTask) throw std::runtime_error(_name + " failed");
        _journal.push_back(_name + " end");
    }

    std::string _name;
    std::vector<std::string>& _journal;
    int _frames;
};

// Collects the tracker's INFO lines while it is alive. The observer captures this, so the
// destructor has to remove it, or later log entries would write to a destroyed object.
class InfoLog {
  public:
    InfoLog() {
        LoggerManager::SetEntryObserver([this](LogLevel level, const LogEntry& e) {
            if (level == LogLevel::INFO && e.Context == "FlowTracker") {
                // The marker is 14 characters long, so only the message after it is kept, for
                // example "FlowTracker initialized".
                lines.push_back(e.Log.substr(e.Log.find("FlowTracker - ") + 14));
            }
        });
    }
    ~InfoLog() { LoggerManager::SetEntryObserver(nullptr); }
    std::vector<std::string> lines;
};

class FlowTrackerTest : public ::testing::Test {
  protected:
    // Declared before the tracker so that it is destroyed after it: the tracker's destructor may
    // still have to destroy its object in the loop's scene.
    engine::testkit::TestLoop loop;
    std::shared_ptr<FlowTracker> tracker = FlowTrackerFactory::Create(true);
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(FlowTrackerTest, Hello) {
    tracker->Initialize();
    Recorder sessions("sessions", journal);
    auto handle = tracker->SubscribePause(ImportanceLevel::High, sessions);
    loop.RunFrames(1);  // the view starts with the next frame
    loop.GetScene().BroadcastApplicationPause(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"sessions pause true", "sessions end"}));
    handle->Dispose();
}

TEST_F(FlowTrackerTest, NoSubscriberLogsOnceAndCompletesAtOnce) {
    InfoLog log;
    // No Initialize is needed here, since a direct call uses only the subscriber lists. With
    // nothing to wait for, the task is complete on return.
    Task<void> pause = tracker->HandlePauseInterruption(true);
    EXPECT_TRUE(pause.IsCompleted());
    EXPECT_FALSE(pause.IsFaulted());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Pause interruption started to handle, isPaused: True"}));
    log.lines.clear();
    Task<void> focus = tracker->HandleFocusInterruption(false);
    EXPECT_TRUE(focus.IsCompleted());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Focus interruption started to handle, hasFocus: False"}));
}

TEST_F(FlowTrackerTest, HandlersStartByImportanceThenSubscriptionOrder) {
    Recorder a("A", journal), b("B", journal), c("C", journal), d("D", journal);
    // High holds B then D, Normal holds C and Low holds A, which gives B, D, C, A although A
    // subscribed first. Pause and focus keep separate lists, so each recorder is called once per
    // fan-out.
    std::vector<std::shared_ptr<engine::IDisposable>> handles = {
        tracker->SubscribePause(ImportanceLevel::Low, a),
        tracker->SubscribePause(ImportanceLevel::High, b),
        tracker->SubscribePause(ImportanceLevel::Normal, c),
        tracker->SubscribePause(ImportanceLevel::High, d),
        tracker->SubscribeFocus(ImportanceLevel::Low, a),
        tracker->SubscribeFocus(ImportanceLevel::High, b),
        tracker->SubscribeFocus(ImportanceLevel::Normal, c),
        tracker->SubscribeFocus(ImportanceLevel::High, d),
    };
    auto pause = tracker->HandlePauseInterruption(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"B pause false", "B end", "D pause false", "D end",
                                                 "C pause false", "C end", "A pause false", "A end"}));
    journal.clear();
    auto focus = tracker->HandleFocusInterruption(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"B focus true", "B end", "D focus true", "D end",
                                                 "C focus true", "C end", "A focus true", "A end"}));
}

TEST_F(FlowTrackerTest, AllHandlersStartBeforeTheFirstFinishes) {
    Recorder slow("slow", journal, 1), slower("slower", journal, 3), quick("quick", journal);
    auto h1 = tracker->SubscribePause(ImportanceLevel::High, slow);
    auto h2 = tracker->SubscribePause(ImportanceLevel::Normal, slower);
    auto h3 = tracker->SubscribePause(ImportanceLevel::Low, quick);
    // Measured before the fan-out takes its list: the count is one lower while handlers are
    // running and back to this value once they are done.
    const auto pooledBefore = qmodules::pools::ListPool<Task<void>>::PooledCount();

    // All three start inside this call. The quick one waits for no frame and also ends there,
    // although it comes last in the order.
    Task<void> fanOut = tracker->HandlePauseInterruption(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"slow pause true", "slower pause true", "quick pause true",
                                                 "quick end"}));
    EXPECT_FALSE(fanOut.IsCompleted());
    EXPECT_EQ(qmodules::pools::ListPool<Task<void>>::PooledCount(), pooledBefore - 1);  // list in use

    // One frame is enough for the slow handler but not for the slower one, which waits three, so
    // the fan-out has to stay open.
    loop.RunFrames(1);
    EXPECT_EQ(journal.back(), "slow end");
    EXPECT_FALSE(fanOut.IsCompleted());
    ASSERT_TRUE(loop.RunUntil([&] { return fanOut.IsCompleted(); }, 10));
    EXPECT_EQ(journal.back(), "slower end");
    EXPECT_FALSE(fanOut.IsFaulted());
    EXPECT_EQ(qmodules::pools::ListPool<Task<void>>::PooledCount(), pooledBefore);  // list returned
}

TEST_F(FlowTrackerTest, DuplicateSubscriptionsAndHandles) {
    Recorder twice("twice", journal), both("both", journal), thrice("thrice", journal);
    auto first = tracker->SubscribePause(ImportanceLevel::Normal, twice);
    auto second = tracker->SubscribePause(ImportanceLevel::Normal, twice);
    auto high = tracker->SubscribePause(ImportanceLevel::High, both);
    auto low = tracker->SubscribePause(ImportanceLevel::Low, both);
    std::vector<std::shared_ptr<engine::IDisposable>> threeHandles;
    for (int i = 0; i < 3; ++i) threeHandles.push_back(tracker->SubscribePause(ImportanceLevel::Low, thrice));

    // These recorders never wait, so the whole fan-out is over when the call returns. The number
    // of start lines equals the number of entries the name still has in the pause lists.
    auto count = [&](const std::string& name) {
        journal.clear();
        auto fanOut = tracker->HandlePauseInterruption(true);
        return std::count(journal.begin(), journal.end(), name + " pause true");
    };
    EXPECT_EQ(count("twice"), 2);
    EXPECT_EQ(count("both"), 2);
    EXPECT_EQ(count("thrice"), 3);

    // A handle remembers its subscriber but not the level or position it was made for, so handles
    // for the same subscriber are interchangeable.
    first->Dispose();  // one occurrence of two
    EXPECT_EQ(count("twice"), 1);
    high->Dispose();  // the first occurrence in every level: High and Low alike
    EXPECT_EQ(count("both"), 0);
    low->Dispose();  // nothing left to remove

    threeHandles[0]->Dispose();
    threeHandles[0]->Dispose();  // a second Dispose does nothing
    EXPECT_EQ(count("thrice"), 2);

    threeHandles.pop_back();  // dropping a handle disposes it
    EXPECT_EQ(count("thrice"), 1);
    // Removes the entry that the first handle left behind, taking the count from 1 to 0.
    second->Dispose();
    EXPECT_EQ(count("twice"), 0);
}

TEST_F(FlowTrackerTest, ChangesInQuickSuccessionGiveIndependentFanOuts) {
    Recorder saver("saver", journal, 2);
    auto handle = tracker->SubscribePause(ImportanceLevel::High, saver);
    // The second change arrives while the first handler is still waiting. Each call makes its own
    // task and takes its own list, so neither waits for the other.
    Task<void> paused = tracker->HandlePauseInterruption(true);
    Task<void> resumed = tracker->HandlePauseInterruption(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"saver pause true", "saver pause false"}));
    ASSERT_TRUE(loop.RunUntil([&] { return paused.IsCompleted() && resumed.IsCompleted(); }, 10));
    // Two start lines and two end lines; the order of the ends is left open.
    EXPECT_EQ(journal.size(), 4u);
}

TEST_F(FlowTrackerTest, FailuresFailTheFanOut) {
    Recorder first("first", journal, 1), refusing("refusing", journal), last("last", journal);
    refusing.throwOnStart = true;
    auto h1 = tracker->SubscribePause(ImportanceLevel::High, first);
    auto h2 = tracker->SubscribePause(ImportanceLevel::Normal, refusing);
    auto h3 = tracker->SubscribePause(ImportanceLevel::Low, last);
    const auto pooledBefore = qmodules::pools::ListPool<Task<void>>::PooledCount();

    // The first handler starts and waits a frame, then the refusing one throws out of its call, so
    // the walk stops before the Low level.
    Task<void> fanOut = tracker->HandlePauseInterruption(true);
    EXPECT_TRUE(fanOut.IsFaulted());  // "last" was never called
    EXPECT_THROW(fanOut.GetResult(), std::runtime_error);
    EXPECT_EQ(journal, (std::vector<std::string>{"first pause true"}));
    // The list is already back although the first handler is still waiting, because a failed start
    // skips the wait.
    EXPECT_EQ(qmodules::pools::ListPool<Task<void>>::PooledCount(), pooledBefore);
    loop.RunFrames(2);
    EXPECT_EQ(journal.back(), "first end");  // an already started handler keeps running

    journal.clear();
    refusing.throwOnStart = false;
    // Now the failure is stored in the handler's task, so the walk goes on and all three handlers
    // start.
    refusing.failInTask = true;
    Task<void> second = tracker->HandlePauseInterruption(true);
    ASSERT_TRUE(loop.RunUntil([&] { return second.IsCompleted(); }, 10));
    EXPECT_TRUE(second.IsFaulted());
    // A failure inside a task does not keep the later levels from running to their end.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "last end"), journal.end());
    try {
        // Reading the result rethrows the stored exception, and its message tells which handler it
        // came from.
        second.GetResult();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "refusing failed");
    }
}

TEST_F(FlowTrackerTest, UnknownLevelIsAMissingKey) {
    Recorder r("r", journal);
    // The valid values are 0 to 2, so neither 7 nor -1 has a list. The lookup throws before
    // anything is added, which the fan-out below confirms by calling nobody.
    EXPECT_THROW(tracker->SubscribePause(static_cast<ImportanceLevel>(7), r), std::out_of_range);
    EXPECT_THROW(tracker->SubscribeFocus(static_cast<ImportanceLevel>(-1), r), std::out_of_range);
    auto fanOut = tracker->HandlePauseInterruption(true);
    EXPECT_TRUE(journal.empty());
}

TEST_F(FlowTrackerTest, TheViewForwardsEngineNotificationsFromInitializeUntilDispose) {
    Recorder r("r", journal);
    auto pause = tracker->SubscribePause(ImportanceLevel::High, r);
    auto focus = tracker->SubscribeFocus(ImportanceLevel::High, r);
    loop.RunFrames(1);
    loop.GetScene().BroadcastApplicationPause(true);
    EXPECT_TRUE(journal.empty());  // not initialised: nothing forwards changes yet

    InfoLog log;
    tracker->Initialize();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"FlowTracker initialized"}));
    // Kept as a handle so that the test can see it become empty after Dispose.
    auto object = tracker->FlowTrackerObject();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->Name(), "FlowTracker");
    EXPECT_EQ(loop.GetScene().Find("FlowTracker"), object);
    EXPECT_TRUE(object->GetComponent<FlowTrackerView>());

    loop.RunFrames(1);
    loop.GetScene().BroadcastApplicationPause(true);
    loop.GetScene().BroadcastApplicationFocus(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"r pause true", "r end", "r focus false", "r end"}));

    // A failing fan-out reaches only the unobserved-exception report.
    std::vector<std::string> unobserved;
    // The handler captures a local vector by reference, so the previous one is put back as soon as
    // the broadcast returns.
    auto previous = engine::tasks::SetUnobservedExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            unobserved.push_back(ex.what());
        }
    });
    r.failInTask = true;
    // The recorder waits for no frame, so its failure is reported during this call, before the
    // handler is put back.
    loop.GetScene().BroadcastApplicationPause(false);
    engine::tasks::SetUnobservedExceptionHandler(previous);
    EXPECT_EQ(unobserved, (std::vector<std::string>{"r failed"}));
    r.failInTask = false;

    journal.clear();
    tracker->Dispose();
    // A frame passes before the handle is checked, so the object need not vanish inside Dispose
    // itself.
    loop.RunFrames(1);
    EXPECT_FALSE(object);
    loop.GetScene().BroadcastApplicationPause(true);
    EXPECT_TRUE(journal.empty());
    pause->Dispose();  // harmless after the tracker's Dispose
    // Dispose removed the levels along with their lists, so even a valid level is now a missing
    // key.
    EXPECT_THROW(tracker->SubscribePause(ImportanceLevel::High, r), std::out_of_range);
}

TEST_F(FlowTrackerTest, TrackerDestroyedBeforeItsSceneObjectDispatchesNothing) {
    Recorder r("r", journal);
    tracker->Initialize();
    auto handle = tracker->SubscribePause(ImportanceLevel::High, r);
    loop.RunFrames(1);
    // No Dispose comes first and no frame runs before the broadcast, so silence depends on the
    // destructor clearing the view's callbacks.
    tracker.reset();
    loop.GetScene().BroadcastApplicationPause(true);
    EXPECT_TRUE(journal.empty());
    // The subscriber lists went away with the tracker, so the handle's weak pointer yields nothing
    // and Dispose returns early.
    handle->Dispose();  // the handle outlives the tracker harmlessly
}

TEST_F(FlowTrackerTest, ContextProcessorRegistersAReadyTracker) {
    auto asset =
        engine::assets::SettingsRegistry::Instance().Load("ApplicationFlowTrackerContextProcessorScriptable");
    // The registry hands out a general asset, so the cast checks that the key led to the expected
    // processor class.
    auto processor = std::dynamic_pointer_cast<ApplicationFlowTrackerContextProcessorScriptable>(asset);
    ASSERT_TRUE(processor);
    EXPECT_TRUE(processor->isLoggingEnabled);
    qmodules::service_locator::ServiceLocatorContext context;
    processor->PrefillContext(context);
    context.CompleteComposition();
    auto registered = context.Get<FlowTracker>();
    ASSERT_TRUE(registered);
    EXPECT_FALSE(registered->FlowTrackerObject());  // no scene object before Initialize
}
