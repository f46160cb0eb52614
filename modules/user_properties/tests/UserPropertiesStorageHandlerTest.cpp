/*
 * Runs the user-properties storage handler against a rigged store and checks the record it keeps:
 * one name:JSON line for each tracker that has something to store. A typical test puts a record
 * under the handler's key, awaits Initialize, changes tracker data, pauses, flushes and reads the
 * record back. The trackers are probes that note the calls they get in one journal shared by the
 * whole test, so order can be checked as well as content. Log lines are captured and compared too,
 * so the wording of the handler's messages is part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ProbeTracker.h"
#include "analytics_core/testing/AnalyticsTestRig.h"
#include "engine/platform/Gzip.h"
#include "engine/platform/Md5.h"
#include "user_properties/api/UserPropertiesStorageHandlerFactory.h"

using namespace qmodules::user_properties;
using analyticstest::LogCapture;
using analyticstest::StoreRig;
using userpropertiestest::ProbeTracker;
using Journal = std::vector<std::string>;

namespace {

// The application pauses (true) or resumes (false): the flow tracker's fan-out, awaited.
void Pause(analyticstest::StoreRig& rig, bool paused = true) {
    auto fanOut = rig.flowTracker->HandlePauseInterruption(paused);
    // The subscribers' pause work runs inside the fan-out, so it is awaited here; tests that look
    // at the record afterwards still flush the rig first.
    rig.Await(fanOut);
}

const std::string kKey(UserPropertiesStorageHandler::StorageKey);

class StorageHandlerTest : public ::testing::Test {
  protected:
    std::shared_ptr<UserPropertiesStorageHandler> MakeHandler() {
        UserPropertiesConfiguration configuration;
        configuration.isLoggingEnabled = true;
        return UserPropertiesStorageHandlerFactory::Create(rig.store, rig.flowTracker, configuration);
    }
    // Every tracker made here writes to the same journal, so the entries of several trackers stand
    // in the order the handler called them.
    std::shared_ptr<ProbeTracker> Tracker(const std::string& name) {
        return std::make_shared<ProbeTracker>(name, journal);
    }
    void Start(UserPropertiesStorageHandler& h,
               std::vector<std::shared_ptr<AbstractUserPropertiesTracker>> t) {
        auto initialize = h.Initialize(std::move(t));
        rig.Await(initialize);
        // Await only waits for the end; GetResult rethrows a failed start, so a test cannot go on
        // with a handler that did not load.
        initialize.GetResult();
    }
    void PauseAndFlush() {
        Pause(rig);
        rig.Flush();
    }

    LogCapture log;
    StoreRig rig;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    // MakeHandler reads rig, so this member has to stay declared after it. Members are destroyed
    // in reverse order, which also lets go of the handler before the rig.
    std::shared_ptr<UserPropertiesStorageHandler> handler = MakeHandler();
};

}  // namespace

TEST_F(StorageHandlerTest, Hello) {
    // The handler reads the record at start and saves every tracker's data at each pause.
    auto session = Tracker("Session");
    Start(*handler, {session});
    EXPECT_TRUE(log.Has("INFO UserPropertiesStorageHandler: No stored tracker data found"));

    // The data changes after the start and nothing asks for a save; the pause alone has to pick it
    // up.
    session->Mutable().count = 3;
    session->Mutable().seconds = 125.5f;
    PauseAndFlush();
    EXPECT_EQ(rig.Stored(kKey), "Session:{\"count\":3,\"seconds\":125.5,\"label\":null}\n");
    handler->Dispose();
}

TEST_F(StorageHandlerTest, LoadsNameColonJsonLines) {
    struct Case {
        const char* name;
        std::string record;
        std::vector<std::pair<std::string, std::string>> loaded;  // tracker name, stored JSON
        std::vector<std::string> absent;
        int skipWarnings;
    };
    // A line is split at its first colon, so "Session:{\"at\":\"12:30:05\"...}" gives the name
    // Session and keeps the later colons in the JSON. Only a line feed ends a line: with CR LF the
    // CR stays at the end of the JSON, where it still parses as white space. Empty lines are
    // passed over without a warning, while a line with no colon or with broken JSON costs one
    // warning and leaves its neighbours intact.
    const std::vector<Case> cases = {
        {"two lines",
         "Common:{\"a\":1}\nSession:{\"b\":2}\n",
         {{"Common", "{\"a\":1}"}, {"Session", "{\"b\":2}"}},
         {},
         0},
        {"a colon inside the JSON",
         "Session:{\"at\":\"12:30:05\",\"n\":1}\n",
         {{"Session", "{\"at\":\"12:30:05\",\"n\":1}"}},
         {},
         0},
        {"a line without a colon", "Ads\nCommon:{}\n", {{"Common", "{}"}}, {"Ads"}, 1},
        {"an empty line and no final line feed",
         "\n\nCommon:{}\n\nSession:{}",
         {{"Common", "{}"}, {"Session", "{}"}},
         {},
         0},
        {"a duplicate name: the later line wins",
         "Session:{\"n\":1}\nSession:{\"n\":2}\n",
         {{"Session", "{\"n\":2}"}},
         {},
         0},
        {"JSON that does not parse",
         "Common:{\"a\":\nSession:{\"b\":2}\n",
         {{"Session", "{\"b\":2}"}},
         {"Common"},
         1},
        {"a line ended by CR LF", "Common:{\"a\":1}\r\n", {{"Common", "{\"a\":1}\r"}}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.Put(kKey, c.record);
        // The log is shared by all cases; without this, the warnings of earlier cases would be
        // counted again below.
        log.Clear();
        auto h = MakeHandler();
        // No trackers are needed, as GetTrackerData gives the stored text of a line whether or not
        // a tracker claims it.
        Start(*h, {});
        for (const auto& [name, json] : c.loaded) EXPECT_EQ(h->GetTrackerData(name), json) << name;
        for (const auto& name : c.absent) EXPECT_FALSE(h->GetTrackerData(name)) << name;
        EXPECT_EQ(log.Count("WARN UserPropertiesStorageHandler: Skipped"), c.skipWarnings);
        h->Dispose();
    }
}

// The record and the trackers differ on purpose: Ads has a line but no tracker, and Fresh has a
// tracker but no line. Neither may disturb Session.
TEST_F(StorageHandlerTest, StartHandsEachTrackerItsLineAndKeepsTheOthersWhenOneDoesNotFit) {
    rig.Put(
        kKey,
        "Common:{\"count\":\"seven\"}\nSession:{\"count\":4,\"seconds\":10.25,\"label\":\"x\"}\nAds:{}\n");
    auto common = Tracker("Common");
    auto session = Tracker("Session");
    auto fresh = Tracker("Fresh");
    Start(*handler, {common, session, fresh});

    EXPECT_EQ(session->GetData().count, 4);
    EXPECT_EQ(session->GetData().seconds, 10.25f);
    EXPECT_EQ(session->GetData().label, "x");
    EXPECT_EQ(common->GetData().count, 0);  // its line did not fit: skipped, nothing half-applied
    EXPECT_TRUE(
        log.Has("WARN UserPropertiesStorageHandler: Skipped the stored line of tracker Common: "
                "member \"count\" is not an integer"));
    EXPECT_TRUE(log.Has("WARN UserPropertiesStorageHandler: No data found for tracker: Fresh"));
    // Only a tracker whose line was applied is told of a restore, so Common and Fresh leave no
    // entry.
    EXPECT_EQ(*journal, (Journal{"Session restored"}));
    EXPECT_TRUE(handler->IsSubscribedToPauses());
    handler->Dispose();
}

TEST_F(StorageHandlerTest, EveryPauseSavesEveryTrackerInOrderAndAResumeDoesNothing) {
    auto first = Tracker("First");
    auto empty = Tracker("Empty");
    auto last = Tracker("Last");
    // This tracker is still asked at every pause, as the journal shows, but gets no line in the
    // record.
    empty->storesNothing = true;
    Start(*handler, {first, empty, last});
    first->Mutable().label = "a:b";

    PauseAndFlush();
    // Each tracker gets its "before" call directly ahead of its own serialization, so what it
    // updates there is still part of this save.
    EXPECT_EQ(*journal, (Journal{"First before", "First json", "Empty before", "Empty json", "Last before",
                                 "Last json"}));
    EXPECT_EQ(rig.Stored(kKey),
              "First:{\"count\":0,\"seconds\":0.0,\"label\":\"a:b\"}\n"
              "Last:{\"count\":0,\"seconds\":0.0,\"label\":null}\n");

    // Emptied so that any entry found below could only come from the resume.
    journal->clear();
    Pause(rig, false);
    rig.Flush();
    EXPECT_TRUE(journal->empty());
    handler->Dispose();

    // A handler without trackers writes the empty record.
    auto bare = MakeHandler();
    Start(*bare, {});
    PauseAndFlush();
    EXPECT_TRUE(rig.Has(kKey));
    EXPECT_EQ(rig.Stored(kKey), "");
    bare->Dispose();
}

TEST_F(StorageHandlerTest, APauseWhileTheRecordIsReadDoesNotOverwriteIt) {
    const std::string stored = "Session:{\"count\":3,\"seconds\":42.5,\"label\":null}\n";
    rig.Put(kKey, stored);
    auto session = Tracker("Session");
    analyticstest::StoreGate gate;
    // Armed before Initialize, so that the read cannot slip through before the pause is sent.
    gate.Arm(rig, "ReadAll", kKey);
    auto initialize = handler->Initialize({session});
    // Goes on only once the read is really being held; otherwise the pause might come after
    // loading and the test would show nothing.
    ASSERT_TRUE(rig.Pump([&] { return gate.Reached(); }));
    Pause(rig);  // the read is still on its way
    gate.Open();
    rig.Await(initialize);
    // Flushing brings out any write the pause had queued. Such a write would have held the
    // tracker's initial count of 0 in place of the stored 3.
    rig.Flush();
    EXPECT_EQ(rig.Stored(kKey), stored);
    EXPECT_EQ(session->GetData().count, 3);

    // Once started, pauses save what the trackers hold.
    session->Mutable().count = 4;
    PauseAndFlush();
    EXPECT_EQ(rig.Stored(kKey), "Session:{\"count\":4,\"seconds\":42.5,\"label\":null}\n");
    handler->Dispose();
}

TEST_F(StorageHandlerTest, NumbersThatAreNotFiniteAreLeftOutAndTheRecordStillReadsBack) {
    auto session = Tracker("Session");
    auto other = Tracker("Other");
    Start(*handler, {session, other});
    session->Mutable().count = 9;
    // JSON has no notation for NaN or infinity, so the member is dropped while the rest of the
    // line is kept.
    session->Mutable().seconds = std::numeric_limits<float>::quiet_NaN();
    other->Mutable().seconds = std::numeric_limits<float>::infinity();
    other->Mutable().label = "kept";
    PauseAndFlush();
    EXPECT_EQ(rig.Stored(kKey),
              "Session:{\"count\":9,\"label\":null}\nOther:{\"count\":0,\"label\":\"kept\"}\n");
    EXPECT_TRUE(log.Has("WARN TypedAbstractUserPropertiesTracker: Session: seconds is not a finite number"));
    handler->Dispose();

    auto next = MakeHandler();
    auto restoredSession = Tracker("Session");
    auto restoredOther = Tracker("Other");
    Start(*next, {restoredSession, restoredOther});
    EXPECT_EQ(restoredSession->GetData().count, 9);
    // The member is missing from the line, so the field keeps its initial 0; a missing member does
    // not make the line unfit.
    EXPECT_EQ(restoredSession->GetData().seconds, 0.f);
    EXPECT_EQ(restoredOther->GetData().label, "kept");
    EXPECT_EQ(log.Count("Skipped"), 0);
    next->Dispose();
}

TEST_F(StorageHandlerTest, AnUnreadableRecordIsReportedAndStartsEmpty) {
    rig.fs->CreateDirectories(StoreRig::Folder);
    // Written straight to the file system, past the store's compression, so the file exists but
    // cannot be unpacked. Start still succeeds, since the handler reports the failure instead of
    // passing it on.
    rig.fs->WriteAll(rig.Path(kKey), "not gzip");
    auto session = Tracker("Session");
    Start(*handler, {session});
    EXPECT_TRUE(log.Has("WARN UserPropertiesStorageHandler: Stored tracker data could not be read"));
    EXPECT_TRUE(log.Has("INFO UserPropertiesStorageHandler: No stored tracker data found"));
    EXPECT_TRUE(journal->empty());
    handler->Dispose();
}

TEST_F(StorageHandlerTest, ARecordThatCannotBeReachedIsLeftAloneAndNotSavedOver) {
    // The record, and a newer one that a cut-off write left complete; the disk refuses the rename
    // that would promote it, so the read fails as an I/O error.
    const std::string older = "Session:{\"count\":1,\"seconds\":0.0,\"label\":null}\n";
    const std::string newer = "Session:{\"count\":2,\"seconds\":0.0,\"label\":null}\n";
    rig.Put(kKey, older);
    rig.fs->PutDurable(rig.Path(kKey) + ".pertmp", engine::platform::GzipCompress(newer));
    // The hash is taken from the uncompressed text; it marks the .pertmp content as complete and
    // so fit to be promoted.
    rig.fs->PutDurable(rig.Path(kKey) + ".per", "contentHash:" + engine::platform::Md5Hex(newer) + "\n");
    rig.fs->SetHook([](const engine::platform::FaultInjectingFileSystem::Call& call) {
        if (call.op == "Replace") throw engine::platform::FileSystemError("read-only file system");
    });
    auto session = Tracker("Session");
    Start(*handler, {session});
    EXPECT_TRUE(log.Has("WARN UserPropertiesStorageHandler: Stored tracker data could not be read"));
    // The counts 1, 2 and 9 tell the older record, the newer one and the unsaved data apart in the
    // checks below.
    session->Mutable().count = 9;
    PauseAndFlush();
    rig.fs->SetHook(nullptr);
    EXPECT_TRUE(log.Has("Save of user_properties_data skipped"));
    EXPECT_EQ(rig.Stored(kKey), older);
    // The newer content must outlast the failed session too, because the next start recovers it
    // from this file.
    EXPECT_TRUE(rig.Has(kKey + ".pertmp"));
    handler->Dispose();

    // Once the disk is back, the newer record is recovered and restored.
    auto next = MakeHandler();
    auto restored = Tracker("Session");
    Start(*next, {restored});
    EXPECT_EQ(restored->GetData().count, 2);
    next->Dispose();
}

TEST_F(StorageHandlerTest, DisposeWhileLoadingLeavesNoSubscriptionAndASecondStartThrows) {
    auto initialize = handler->Initialize({Tracker("Session")});
    // Falls between the start and the end of loading, so the rest of Initialize runs on a disposed
    // handler and must not subscribe it.
    handler->Dispose();
    rig.Await(initialize);
    EXPECT_FALSE(handler->IsSubscribedToPauses());
    EXPECT_EQ(handler->TrackerCount(), 0u);
    PauseAndFlush();
    EXPECT_FALSE(rig.Has(kKey));

    auto again = handler->Initialize({});
    // A refused start is reported through the returned operation, already completed, and not
    // thrown by the call itself.
    ASSERT_TRUE(again.IsCompleted());
    EXPECT_THROW(again.GetResult(), std::logic_error);
    // Uses a new handler, as the one above would fail for its second start before the null tracker
    // mattered.
    auto withNull = MakeHandler()->Initialize({nullptr});
    EXPECT_THROW(withNull.GetResult(), std::invalid_argument);
}

TEST_F(StorageHandlerTest, TheHandlerDoesNotKeepTrackersAlive) {
    // Trackers hold the handler and the service; the handler holding them too would be a cycle.
    auto kept = Tracker("Kept");
    auto dropped = Tracker("Dropped");
    // Watches the tracker without owning it. The copies passed to Start are gone when it returns,
    // so the reset below removes the last owner unless the handler kept one.
    std::weak_ptr<ProbeTracker> watch = dropped;
    Start(*handler, {kept, dropped});
    dropped.reset();
    EXPECT_TRUE(watch.expired());
    // Trackers that have been destroyed are not counted, and the save below writes no line for
    // them.
    EXPECT_EQ(handler->TrackerCount(), 1u);
    PauseAndFlush();
    EXPECT_EQ(rig.Stored(kKey), "Kept:{\"count\":0,\"seconds\":0.0,\"label\":null}\n");
    handler->Dispose();
}
