/*
 * Runs the provider against a real PersistentStorage on a file system that can be made to fail.
 * The fixture owns the frame loop, file system and store, and each Load builds a new provider on
 * that same store, which stands for the next launch of the game. Since the store answers
 * asynchronously, tests pump frames until a task completes, and call Flush before they look at the
 * files or load again. Files are planted and inspected directly, so the checks do not rest on the
 * provider's own view.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>

#include "device/DeviceDataProvider.h"
#include "engine/log/DebugLog.h"
#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/platform/Gzip.h"
#include "engine/testing/TestLoop.h"
#include "value_logger/implementation/LoggerManager.h"

using namespace game;
using engine::platform::FaultInjectingFileSystem;
using engine::platform::GzipCompress;
using engine::platform::GzipDecompress;
using qmodules::persistent_storage::PersistentStorage;
using Names = std::vector<std::string>;

namespace {

const std::string kFolder = "/data";
const std::string kMain = kFolder + "/DeviceData";
const std::string kCorrupt = kFolder + "/DeviceData.corrupt";

// Shared setup for the tests: log recording, switchable faults, and helpers that turn the store's
// asynchronous work into plain calls.
class DeviceDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qmodules::value_logger::LoggerManager::SetEntryObserver(
            [this](qmodules::value_logger::LogLevel, const qmodules::value_logger::LogEntry& entry) {
                // Guards _log against a search in Logged, in case another thread is logging at
                // that moment.
                std::lock_guard lock(_logMutex);
                _log.push_back(entry.Log);
            });
        // Faults that a test switches on.
        fs->SetHook([this](const FaultInjectingFileSystem::Call& call) {
            if (call.op == "ReadAll" && readFailure) throw engine::platform::FileSystemError("device error");
            // Only the replace that targets the corrupt path fails. Ordinary saves could still
            // succeed, so an unchanged main file shows that the provider held back, not that
            // writing was impossible.
            if (call.op == "Replace" && call.target == kCorrupt && moveAsideFailure) {
                throw engine::platform::FileSystemError("read-only");
            }
        });
        store->Initialize();
    }
    void TearDown() override {
        // The store is shut down while the observer and hook can still use the fixture they
        // captured; the observer is removed afterwards so that it does not outlive this test.
        store->Dispose();
        qmodules::value_logger::LoggerManager::SetEntryObserver(nullptr);
    }

    // Searches for a substring in everything logged since SetUp. A match tells that the line was
    // logged at some point in the test, not when.
    bool Logged(const std::string& fragment) {
        std::lock_guard lock(_logMutex);
        for (const auto& line : _log) {
            if (line.find(fragment) != std::string::npos) return true;
        }
        return false;
    }
    // Runs frames until done() holds, since the store's awaits resume on this thread and simply
    // blocking would keep them from finishing. It returns void because the ASSERT inside needs
    // that; on a timeout the assertion leaves only Pump, and the calling code goes on.
    template <class Done>
    void Pump(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "timed out";
            loop.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    // Returns a provider whose load has finished. Calling it again reads whatever is stored by
    // then, so a save must be flushed first.
    std::unique_ptr<DeviceDataProvider> Load() {
        auto provider = std::make_unique<DeviceDataProvider>(store, true);
        auto init = provider->InitializeAsync();
        Pump([&] { return init.IsCompleted(); });
        init.GetResult();  // never fails
        return provider;
    }
    // Waits for the queued saves: a Low read runs after every write queued before it.
    void Flush() {
        auto barrier = store->ReadAsync("Barrier", qmodules::persistent_storage::OperationPriority::Low);
        Pump([&] { return barrier.IsCompleted(); });
    }
    // Needs a main file that exists and holds gzip data; it bypasses the store to show the text
    // exactly as written.
    std::string Stored() { return GzipDecompress(fs->ReadAll(kMain)); }

    // Members are built in this order and destroyed in reverse: the store needs fs to exist first,
    // and the loop outlasts them both.
    engine::testkit::TestLoop loop;
    std::shared_ptr<FaultInjectingFileSystem> fs = std::make_shared<FaultInjectingFileSystem>();
    std::shared_ptr<PersistentStorage> store = std::make_shared<PersistentStorage>(fs, true, kFolder);
    // Atomic because the test sets these flags while the hook may read them on another thread.
    std::atomic<bool> readFailure = false;
    std::atomic<bool> moveAsideFailure = false;

  private:
    std::mutex _logMutex;
    std::vector<std::string> _log;
};

}  // namespace

TEST_F(DeviceDataTest, Hello) {
    auto provider = Load();  // first launch: a fresh record
    EXPECT_EQ(provider->Data(), DeviceData{});
    EXPECT_TRUE(Logged("Main file not found for key: DeviceData."));
    provider->SetHighScore(120);
    provider->RequestSave();
    Flush();
    // A second provider does the reading, so the 120 must have come from the store and not from
    // memory.
    EXPECT_EQ(Load()->GetHighScore(), 120);
}

TEST_F(DeviceDataTest, TheStoredFormIsCompactJsonInFieldOrder) {
    auto provider = Load();
    // Aggregate initialization follows the declaration order, so reordering the fields of
    // DeviceData would change what these values mean.
    DeviceData data{3, true, 12.5f, 1710408413750, 1710408500000, 120, -40, true};
    provider->SetData(data);
    provider->RequestSave();
    Flush();
    // Compared as a literal, because a round trip alone would not notice a renamed member: both
    // sides would agree, while records already stored would read that field as zero.
    EXPECT_EQ(
        Stored(),
        "{\"SessionNumber\":3,\"IsCompleted\":true,\"SessionDuration\":12.5,\"StartTimeUtc\":1710408413750,"
        "\"EndTimeUtc\":1710408500000,\"HighScore\":120,\"CoinsAmount\":-40,"
        "\"MergeGameplayFirstSessionInitialized\":true}");
    EXPECT_EQ(ToStoredForm(DeviceData{}),
              "{\"SessionNumber\":0,\"IsCompleted\":false,\"SessionDuration\":0,\"StartTimeUtc\":0,"
              "\"EndTimeUtc\":0,"
              "\"HighScore\":0,\"CoinsAmount\":0,\"MergeGameplayFirstSessionInitialized\":false}");
}

TEST_F(DeviceDataTest, EveryFieldRoundTripsToTheLastBit) {
    // Values that are hard to print: fractions with no exact binary form, the smallest subnormal,
    // both ends of the normal range and negative zero. 16777217 is 2^24 + 1, which a float cannot
    // hold, so the literal is already 16777216.
    const float durations[] = {0.1f,
                               1.0f / 3.0f,
                               123456.789f,
                               16777217.0f,
                               std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::max(),
                               -0.0f};
    for (float duration : durations) {
        SCOPED_TRACE(duration);
        auto provider = Load();
        DeviceData data{std::numeric_limits<std::int32_t>::max(),
                        true,
                        duration,
                        std::numeric_limits<std::int64_t>::min(),
                        std::numeric_limits<std::int64_t>::max(),
                        std::numeric_limits<std::int32_t>::min(),
                        7,
                        true};
        provider->SetData(data);
        provider->RequestSave();
        Flush();
        const DeviceData loaded = Load()->Data();
        EXPECT_EQ(loaded, data);
        // Checked apart from equality, because -0.0f == 0.0f is true and a lost sign would go
        // unnoticed.
        EXPECT_EQ(std::signbit(loaded.SessionDuration), std::signbit(duration));
    }
}

TEST_F(DeviceDataTest, MembersAreMatchedByName) {
    // The members are out of field order, one is unknown and holds an array, and EndTimeUtc is
    // null, which has to leave the field at 0 and not fail as a wrong type.
    fs->PutDurable(kMain, GzipCompress("{\"CoinsAmount\":9,\"Unknown\":[1,2],\"SessionNumber\":4,"
                                       "\"IsCompleted\":true,\"EndTimeUtc\":null}"));
    DeviceData expected;
    expected.SessionNumber = 4;
    expected.IsCompleted = true;
    expected.CoinsAmount = 9;
    EXPECT_EQ(Load()->Data(), expected);  // HighScore and the rest absent: 0
}

TEST_F(DeviceDataTest, EachSaveCarriesTheRecordAsItWasWhenRequested) {
    auto provider = Load();
    std::vector<std::string> written;
    std::mutex mutex;
    // Replaces the hook from SetUp, so the switchable faults are off in this test. It unpacks the
    // temporary file at each sync, which catches every save; the main file would show only the
    // last one.
    fs->SetHook([&](const FaultInjectingFileSystem::Call& call) {
        if (call.op == "Fsync" && call.path == kMain + ".pertmp") {
            std::lock_guard lock(mutex);
            written.push_back(GzipDecompress(fs->ReadAll(call.path)));
        }
    });
    provider->SetCoinsAmount(1);
    provider->RequestSave();
    provider->SetCoinsAmount(2);  // after the first request: not in the first save
    provider->RequestSave();
    provider->SetCoinsAmount(3);  // never saved
    Flush();
    // The hook refers to locals of this test, so it is removed before they go out of scope.
    fs->SetHook(nullptr);
    // Two requests give two writes: the second neither replaces nor merges with the first, though
    // both were queued before any frame ran.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(ParseStoredForm(written[0]).CoinsAmount, 1);
    EXPECT_EQ(ParseStoredForm(written[1]).CoinsAmount, 2);
    EXPECT_EQ(ParseStoredForm(Stored()).CoinsAmount, 2);
}

TEST_F(DeviceDataTest, SessionFieldsGoThroughTheInterfaceAndAreSavedOnlyOnRequest) {
    auto provider = Load();
    // Calls go through the base class, as a session tracker would make them, so the overrides are
    // what is tested.
    qmodules::session_data::ISessionData& session = *provider;
    session.SetSessionNumber(5);
    session.SetIsCompleted(true);
    session.SetSessionDuration(61.25f);
    session.SetStartTimeUtc(1000);
    session.SetEndTimeUtc(2000);
    EXPECT_EQ(session.GetSessionNumber(), 5);
    EXPECT_TRUE(session.GetIsCompleted());
    EXPECT_EQ(session.GetSessionDuration(), 61.25f);
    EXPECT_EQ(session.GetStartTimeUtc(), 1000);
    EXPECT_EQ(session.GetEndTimeUtc(), 2000);
    // Without this wait the check below would prove little, as a write wrongly queued by a setter
    // might not have reached the file yet.
    Flush();
    EXPECT_FALSE(fs->Exists(kMain));  // setters do not save
    session.RequestSave();
    Flush();
    const DeviceData loaded = Load()->Data();
    EXPECT_EQ(loaded.SessionNumber, 5);
    EXPECT_EQ(loaded.SessionDuration, 61.25f);
    EXPECT_EQ(loaded.EndTimeUtc, 2000);
}

namespace {
// One bad main file, with a name that labels its round in the failure output.
struct Unreadable {
    const char* name;
    std::string stored;  // bytes of the main file
};
}  // namespace

TEST_F(DeviceDataTest, AnUndecodableRecordIsMovedAsideAndNeverOverwritten) {
    // The first and last cases fail while the store decodes the bytes; the others decode and are
    // refused by ParseStoredForm. The numbers sit just past a limit or take different routes to
    // it: -2147483649 is one below the int32 minimum, 1e20 is whole but too large, and 2^63 comes
    // once as an unsigned integer and once as a float. Five MiB of spaces pack into a small file,
    // so only the inflated size is at fault.
    const Unreadable cases[] = {
        {"not gzip", "garbage bytes"},
        {"not JSON", GzipCompress("{\"SessionNumber\":")},
        {"not an object", GzipCompress("[1,2,3]")},
        {"a member of the wrong type", GzipCompress("{\"HighScore\":\"many\"}")},
        {"an int32 beyond its range", GzipCompress("{\"HighScore\":3000000000}")},
        {"an int32 below its range", GzipCompress("{\"CoinsAmount\":-2147483649}")},
        {"an int32 as a huge float", GzipCompress("{\"HighScore\":1e20}")},
        {"an int64 beyond its range", GzipCompress("{\"StartTimeUtc\":9223372036854775808}")},
        {"an int64 as a float at 2^63", GzipCompress("{\"EndTimeUtc\":9223372036854775808.0}")},
        {"a fraction for an integer", GzipCompress("{\"SessionNumber\":2.5}")},
        {"a float beyond its range", GzipCompress("{\"SessionDuration\":1e300}")},
        {"a record that inflates beyond the limit", GzipCompress(std::string(5 * 1024 * 1024, ' '))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs->PutDurable(kMain, c.stored);
        // Something already lies at the corrupt path, so the move has to replace it; the newest
        // unreadable record is the one kept.
        fs->PutDurable(kCorrupt, "an older unreadable record");
        // Created anew in each round, so these console lines must come from this load.
        engine::log::ScopedLogCapture console;
        auto provider = Load();  // completes: the bootstrap is not held up
        EXPECT_EQ(provider->Data(), DeviceData{});
        EXPECT_TRUE(
            Logged("DeviceDataProvider - The stored DeviceData at '/data/DeviceData' could not be read"));
        EXPECT_TRUE(
            console.Contains(engine::log::LogType::Error, "The stored DeviceData at '/data/DeviceData'"));
        EXPECT_TRUE(
            console.Contains(engine::log::LogType::Error, "It is kept as '/data/DeviceData.corrupt'"));
        // Compared with the raw bytes: the file is moved as it was, not decoded and written again.
        EXPECT_EQ(fs->ReadAll(kCorrupt), c.stored);
        EXPECT_FALSE(fs->Exists(kMain));
        provider->SetHighScore(1);
        provider->RequestSave();
        Flush();
        // Checked again after the save, to show that writing the new record leaves the kept one
        // alone.
        EXPECT_EQ(fs->ReadAll(kCorrupt), c.stored);
        EXPECT_EQ(ParseStoredForm(Stored()).HighScore, 1);
    }
}

TEST_F(DeviceDataTest, NumbersAtTheEdgesOfTheirFieldsStillRead) {
    // Each integer is exactly at a limit, so a check that is off by one would refuse it. 3.0 is a
    // float in JSON but whole, so it reads as 3. 3.4028235e+38 is slightly above the largest float
    // as a double and rounds to it, so a plain comparison with that maximum would wrongly refuse
    // it.
    fs->PutDurable(kMain,
                   GzipCompress("{\"HighScore\":2147483647,\"CoinsAmount\":-2147483648,"
                                "\"StartTimeUtc\":-9223372036854775808,\"EndTimeUtc\":9223372036854775807,"
                                "\"SessionNumber\":3.0,\"SessionDuration\":3.4028235e+38}"));
    const DeviceData data = Load()->Data();
    EXPECT_EQ(data.HighScore, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(data.CoinsAmount, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(data.StartTimeUtc, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(data.EndTimeUtc, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(data.SessionNumber, 3);
    EXPECT_EQ(data.SessionDuration, std::numeric_limits<float>::max());
}

TEST_F(DeviceDataTest, ARecordThatCannotBeReachedIsLeftAloneAndNotSavedOver) {
    const std::string stored = GzipCompress("{\"HighScore\":5}");
    fs->PutDurable(kMain, stored);
    readFailure = true;  // permission denied, a failing disk
    engine::log::ScopedLogCapture console;
    auto provider = Load();
    // Switched off before the save is requested, so from here on only the provider's own flag
    // protects the file, and the test can read it back.
    readFailure = false;
    EXPECT_EQ(provider->Data(), DeviceData{});
    EXPECT_TRUE(provider->SavesHeldBack());
    EXPECT_TRUE(
        console.Contains(engine::log::LogType::Error,
                         "The stored DeviceData at '/data/DeviceData' could not be read: device error. It "
                         "is left as it is"));
    // The bytes were never seen, so they are not judged unreadable and no move is made.
    EXPECT_FALSE(fs->Exists(kCorrupt));
    provider->SetHighScore(1);
    provider->RequestSave();
    Flush();
    EXPECT_EQ(fs->ReadAll(kMain), stored);
    // The hold belongs to the provider that failed to read; a new one starts without it and finds
    // the old record whole.
    EXPECT_EQ(Load()->GetHighScore(), 5);  // readable again once the disk is
}

TEST_F(DeviceDataTest, WhenTheRecordCannotBeMovedAsideSavesAreHeldBack) {
    // Valid gzip around text that is not JSON, so the read succeeds, parsing fails and the
    // provider goes on to the move that is set to fail.
    const std::string stored = GzipCompress("not json");
    fs->PutDurable(kMain, stored);
    moveAsideFailure = true;
    auto provider = Load();
    EXPECT_EQ(provider->Data(), DeviceData{});
    EXPECT_TRUE(Logged("could not be moved aside: read-only"));
    provider->SetHighScore(1);
    provider->RequestSave();
    Flush();
    // The main file is the only copy left once the move has failed, so it must still hold the same
    // bytes after a save was requested.
    EXPECT_EQ(fs->ReadAll(kMain), stored);
    EXPECT_TRUE(Logged("Save of DeviceData skipped"));
}
