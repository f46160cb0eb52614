// The queue and the flush thread: priorities, batches, cancellation, the main-thread hand-back,
// errors that escape an operation, and disposal.
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "StorageTestSupport.h"
#include "engine/tasks/CancellationToken.h"

using namespace storage_test;
using engine::tasks::CancellationTokenSource;
using engine::tasks::OperationCanceledException;
using engine::tasks::Task;

namespace {

// Awaits `operation` and notes `label` (and the resuming thread) when it ends.
Task<void> Track(Task<OperationResult> operation, std::vector<std::string>& order, std::string label,
                 std::vector<std::thread::id>* threads = nullptr) {
    // The operation and the label are taken by value because the coroutine goes on after the
    // caller's statement has ended. The order list is a reference and has to outlive the returned
    // task.
    OperationResult result = co_await operation;
    // Gives "write first" for a plain success, "read High failed" for a missing value and "read
    // Normal = second" for a read with content. There is no lock, since continuations run on the
    // thread that pumps the loop.
    order.push_back(label + (result.IsCompleted ? "" : " failed") +
                    (result.Content.empty() ? "" : " = " + result.Content));
    if (threads) threads->push_back(std::this_thread::get_id());
}

// Holds the flush thread inside the first file-system call that matches, until released.
class Gate {
  public:
    // The hook keeps a pointer to this object, which is why a Gate cannot be copied and why its
    // destructor takes the hook away.
    Gate(FaultInjectingFileSystem& fs, std::string op, std::string path) : _fs(fs) {
        fs.SetHook(
            [this, op = std::move(op), path = std::move(path)](const FaultInjectingFileSystem::Call& call) {
                if (call.op != op || call.path != path) return;
                bool first = false;
                {
                    std::lock_guard lock(_mutex);
                    // Only the first match is held. Later ones pass, and they must not reach the
                    // promise, which throws when it is set twice.
                    first = !_entered;
                    _entered = true;
                }
                if (!first) return;
                _enteredPromise.set_value();
                // The wait happens outside the lock and ends after 20 seconds at the latest, so a
                // test that stops before Release does not hang for good.
                _release.wait_for(std::chrono::seconds(20));
            });
    }
    ~Gate() { _fs.SetHook(nullptr); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    // Waits until the flush thread is held.
    bool WaitEntered() {
        // A promise hands out its future only once, so this may be called a single time per gate.
        return _enteredPromise.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    }
    // Also for one call only: setting the promise a second time throws.
    void Release() { _releasePromise.set_value(); }

  private:
    FaultInjectingFileSystem& _fs;
    std::mutex _mutex;
    bool _entered = false;
    std::promise<void> _enteredPromise;
    std::promise<void> _releasePromise;
    // Built from _releasePromise, so it has to be declared after it; members are initialized in
    // the order of declaration.
    std::shared_future<void> _release = _releasePromise.get_future().share();
};

// Each test decides when Initialize runs. What is queued earlier becomes the first batch, which
// makes its order predictable.
class FlushLoop : public StorageFixture {
  protected:
    // A store that has not been started, for tests that queue before Initialize.
    void SetUp() override { store = std::make_unique<PersistentStorage>(fs, true, kFolder); }
};

}  // namespace

TEST_F(FlushLoop, Hello) {
    store->Initialize();
    Task<OperationResult> write = store->WriteAsync("Greeting", "hello", OperationPriority::Normal);
    EXPECT_EQ(Await(loop, write), OperationResult(true, ""));
    EXPECT_EQ(Await(loop, store->ReadAsync("Greeting", OperationPriority::High)),
              OperationResult(true, "hello"));
}

TEST_F(FlushLoop, QueuedBeforeInitializeRunsAsOneBatchByPriorityAndInOrderWithinOne) {
    std::vector<std::string> order;
    std::vector<Task<void>> tasks;
    tasks.push_back(Track(store->WriteAsync("Low", "l", OperationPriority::Low), order, "write Low"));
    tasks.push_back(
        Track(store->WriteAsync("Key", "first", OperationPriority::Normal), order, "write first"));
    tasks.push_back(Track(store->ReadAsync("Key", OperationPriority::High), order, "read High"));
    tasks.push_back(
        Track(store->WriteAsync("Key", "second", OperationPriority::Normal), order, "write second"));
    tasks.push_back(Track(store->ReadAsync("Key", OperationPriority::Normal), order, "read Normal"));
    // Gives a thread that was started too early the time to show itself; without the pause the
    // next check could pass by luck.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(fs->AppliedCalls().empty());  // nothing runs before Initialize

    store->Initialize();
    // The continuations need the loop to be pumped, so the test keeps pumping until all five have
    // noted their result.
    ASSERT_TRUE(PumpUntil(loop, [&] { return order.size() == tasks.size(); }));
    // The High read goes first and finds no value yet. The Normal ones follow as queued, so their
    // read sees the second write, and Low comes last although it was queued first.
    EXPECT_EQ(order, (Names{"read High failed", "write first", "write second", "read Normal = second",
                            "write Low"}));
    EXPECT_EQ(Read("Key"), OperationResult(true, "second"));
}

TEST_F(FlushLoop, ArrivalsDuringABatchWaitForTheNextOneWhateverTheirPriority) {
    store->Initialize();
    // Holds the flush thread as it opens the temp file of Slow, that is, in the middle of the
    // first batch.
    Gate gate(*fs, "NewWritableFile", Path("Slow.pertmp"));
    std::vector<std::string> order;
    std::vector<Task<void>> tasks;
    tasks.push_back(
        Track(store->WriteAsync("Slow", "being written", OperationPriority::Normal), order, "write Slow"));
    // Without this wait the next two operations could still join the batch of the first write, and
    // the order would be down to chance.
    ASSERT_TRUE(gate.WaitEntered());
    // Queued before the High read but answered after it: priority decides again once both are in
    // the next batch.
    tasks.push_back(Track(store->WriteAsync("Other", "x", OperationPriority::Low), order, "write Other"));
    tasks.push_back(Track(store->ReadAsync("Slow", OperationPriority::High), order, "read Slow"));
    gate.Release();
    ASSERT_TRUE(PumpUntil(loop, [&] { return order.size() == tasks.size(); }));
    // The High read waited for the write in progress and sees its value.
    EXPECT_EQ(order, (Names{"write Slow", "read Slow = being written", "write Other"}));
}

TEST_F(FlushLoop, ContinuationsResumeOnTheMainThread) {
    store->Initialize();
    std::vector<std::string> order;
    std::vector<std::thread::id> threads;
    std::vector<Task<void>> tasks;
    for (int i = 0; i < 20; ++i) {
        const std::string key = "K" + std::to_string(i % 3);
        tasks.push_back(Track(store->WriteAsync(key, "v", OperationPriority::Normal), order, "w", &threads));
        // With High priority a read can overtake its write and find nothing. That does not matter,
        // as only the resuming thread is checked.
        tasks.push_back(Track(store->ReadAsync(key, OperationPriority::High), order, "r", &threads));
    }
    ASSERT_TRUE(PumpUntil(loop, [&] { return order.size() == tasks.size(); }));
    // The test thread is the one pumping the loop, so it has to be the thread on which every
    // continuation ran.
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(FlushLoop, APreCancelledTokenEndsTheWaitAtOnceButTheWriteStillRuns) {
    store->Initialize();
    CancellationTokenSource cancelled;
    cancelled.Cancel();
    Task<OperationResult> write =
        store->WriteAsync("Key", "still written", OperationPriority::Normal, cancelled.Token());
    // Checked without pumping the loop: the task is already over when WriteAsync returns.
    ASSERT_TRUE(write.IsCompleted());
    EXPECT_THROW(write.GetResult(), OperationCanceledException);
    // Queued behind the write at the same priority, the read sees it.
    EXPECT_EQ(Read("Key", OperationPriority::Normal), OperationResult(true, "still written"));
}

// The token ends only the caller's wait. The operation stays in the queue and is carried out, so a
// cancelled call says nothing about whether its work was done.
TEST_F(FlushLoop, CancellingWhileWaitingEndsTheWaitAndTheReadRunsLater) {
    store->Initialize();
    EXPECT_TRUE(Write("Key", "v").IsCompleted);
    Gate gate(*fs, "NewWritableFile", Path("Blocker.pertmp"));
    Task<OperationResult> blocker = store->WriteAsync("Blocker", "b", OperationPriority::Normal);
    ASSERT_TRUE(gate.WaitEntered());
    CancellationTokenSource source;
    // The flush thread is held by the gate, so this read cannot finish before the token is
    // cancelled.
    Task<OperationResult> read = store->ReadAsync("Key", OperationPriority::High, source.Token());
    EXPECT_FALSE(read.IsCompleted());
    source.Cancel();
    // Cancel completes the task itself, with no pumping in between.
    ASSERT_TRUE(read.IsCompleted());
    EXPECT_THROW(read.GetResult(), OperationCanceledException);
    logs.Clear();
    gate.Release();
    EXPECT_TRUE(Await(loop, blocker).IsCompleted);
    // Nobody awaits the read any more, so its log line is the only sign that it ran.
    EXPECT_TRUE(WaitForLog("Read operation for key: Key completed successfully."));
}

TEST_F(FlushLoop, AnErrorThatEscapesAnOperationIsLoggedAndTheRestOfTheBatchRuns) {
    // A programming error (not an I/O failure) escapes the operation's own handling.
    fs->SetHook([](const FaultInjectingFileSystem::Call& call) {
        // A logic_error is not the file system's own error type, which the store handles within
        // the operation. The test on the path keeps the two operations on Fine unaffected.
        if (call.path.find("/Boom") != std::string::npos) throw std::logic_error("boom");
    });
    std::vector<std::string> order;
    std::vector<Task<void>> tasks;
    tasks.push_back(Track(store->ReadAsync("Boom", OperationPriority::High), order, "read Boom"));
    tasks.push_back(Track(store->WriteAsync("Fine", "ok", OperationPriority::Normal), order, "write Fine"));
    tasks.push_back(Track(store->ReadAsync("Fine", OperationPriority::Low), order, "read Fine"));
    store->Initialize();
    // Nothing is queued after the failure: the loop wakes itself for what the batch left.
    ASSERT_TRUE(PumpUntil(loop, [&] { return order.size() == tasks.size(); }));
    // The failed operation is still answered, with the text of the exception, and the two behind
    // it keep their order.
    EXPECT_EQ(order, (Names{"read Boom failed = boom", "write Fine", "read Fine = ok"}));
    // The second pair of starting lines is the restart after the error. The write and the read
    // that follow come from what the interrupted batch left.
    Names expected{"Initializing PersistentStorage...",
                   "Processing pipes...",
                   "An error occurred in the flushing process: boom",
                   "Restarting the PersistentStorage system...",
                   "Initializing PersistentStorage...",
                   "Processing pipes...",
                   "Write operation for key: Fine completed successfully.",
                   "Read operation for key: Fine completed successfully."};
    // The last line may be logged after its operation was answered, so the test waits for the
    // count before comparing.
    ASSERT_TRUE(PumpUntil(loop, [&] { return logs.Messages().size() >= expected.size(); }));
    EXPECT_EQ(logs.Messages(), expected);
    // A restart is not a stop: this line belongs to disposal.
    EXPECT_FALSE(logs.Has("Flushing process stopped."));
}

TEST_F(FlushLoop, DisposingAnIdleStoreStopsTheLoopAndLaterCallsFailAtOnce) {
    store->Initialize();
    EXPECT_TRUE(Write("Key", "v").IsCompleted);
    store->Dispose();
    EXPECT_TRUE(logs.Has("Disposing PersistentStorage..."));
    // Looked up without waiting, so the loop must have ended by the time Dispose returns.
    EXPECT_TRUE(logs.Has("Flushing process stopped."));
    Task<OperationResult> late = store->ReadAsync("Key", OperationPriority::High);
    // No flush thread is left to answer, so the call has to fail right away instead of queueing.
    ASSERT_TRUE(late.IsCompleted());
    EXPECT_EQ(late.GetResult(), OperationResult(false, std::string(PersistentStorage::DisposedMessage)));
    store->Dispose();  // a second call does nothing
}

TEST_F(FlushLoop, DisposeFinishesTheOperationInHandAndFailsWhatIsStillQueued) {
    store->Initialize();
    Gate gate(*fs, "NewWritableFile", Path("InHand.pertmp"));
    Task<OperationResult> inHand = store->WriteAsync("InHand", "v", OperationPriority::Normal);
    ASSERT_TRUE(gate.WaitEntered());
    // Even High priority does not help here: the operation in hand is finished, and nothing
    // further is taken from the queue.
    Task<OperationResult> queuedWrite = store->WriteAsync("Queued", "v", OperationPriority::High);
    Task<OperationResult> queuedRead = store->ReadAsync("InHand", OperationPriority::High);
    // Let the held operation go once the store has been told to stop.
    qmodules::value_logger::LoggerManager::SetEntryObserver(
        [&gate](qmodules::value_logger::LogLevel, const qmodules::value_logger::LogEntry& entry) {
            // Releasing before Dispose could let the loop reach the queued operations. Releasing
            // after it would stall, because Dispose waits for the held write. The log line falls
            // between the two.
            if (entry.Log.find("Disposing PersistentStorage...") != std::string::npos) gate.Release();
        });
    store->Dispose();
    const OperationResult disposed(false, std::string(PersistentStorage::DisposedMessage));
    EXPECT_EQ(Await(loop, inHand), OperationResult(true, ""));
    EXPECT_EQ(Await(loop, queuedWrite), disposed);
    EXPECT_EQ(Await(loop, queuedRead), disposed);
    // The key Queued has no file, so its write was refused and did not run in part.
    EXPECT_EQ(Files(), (Names{"InHand"}));
    // The observer refers to the local gate, so it is removed before the gate goes away.
    qmodules::value_logger::LoggerManager::SetEntryObserver(nullptr);
}

TEST_F(FlushLoop, DisposeWithoutInitializeFailsTheQueuedOperations) {
    Task<OperationResult> write = store->WriteAsync("Key", "v", OperationPriority::Normal);
    store.reset();  // the destructor disposes
    // With no flush thread ever started, the disposal itself has to complete the waiting task;
    // otherwise whoever awaits it would wait forever.
    ASSERT_TRUE(write.IsCompleted());
    EXPECT_FALSE(write.GetResult().IsCompleted);
    EXPECT_TRUE(Files().empty());
}
