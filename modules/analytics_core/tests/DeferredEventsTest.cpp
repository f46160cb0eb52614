/*
 * Follows events tracked before composition through the queue, the store and back out to a
 * recording proxy. A pause writes the queue into a stored record; composition restores that
 * record, delivers its events ahead of the queued ones and removes it. Tests of whole runs build a
 * Launch over the fixture's file system, so a later Launch sees just what an earlier one left
 * there. Converter tests call Write and Read directly and compare exact text. Within a test the
 * order matters: a record is put in place before the Pause or Compose that meets it, and the store
 * is flushed before the record is inspected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <mutex>

#include "analytics_core/api/AnalyticsServiceFactory.h"
#include "analytics_core/implementation/DeferredEventConverter.h"
#include "analytics_core/implementation/DeferredEventsQueue.h"
#include "analytics_core/implementation/DeferredEventsStorage.h"
#include "analytics_core/testing/AnalyticsTestRig.h"

using namespace qmodules::analytics_core;
using analyticstest::LogCapture;
using analyticstest::RecordingProxy;
using analyticstest::StoreRig;
using Gate = analyticstest::StoreGate;
using engine::platform::FaultInjectingFileSystem;
using Names = std::vector<std::string>;

namespace {

// Has to equal the key the storage itself uses, because tests plant and inspect records under it.
// A record moved aside is looked up under this key plus ".corrupt".
const std::string kKey = "deferred_events";

// Builds the text the converter writes for events without parameters, so that tests can compare
// whole records as strings. Record({{"A", 2}}) gives one element with EventName "A" and
// TargetProxies 2, and an empty list gives "[]". Names are pasted in without escaping, so they
// must not contain quotes or backslashes.
std::string Record(const std::vector<std::pair<std::string, int>>& events) {
    std::string text = "[";
    for (const auto& [name, targets] : events) {
        // Before the first element the text is just the opening bracket, size 1, so no comma is
        // written ahead of it.
        if (text.size() > 1) text += ",";
        text += "{\"EventData\":{\"EventName\":\"" + name +
                "\",\"Parameters\":{}},\"TargetProxies\":" + std::to_string(targets) + "}";
    }
    return text + "]";
}

// One launch of the analytics core over a shared file system.
class Launch {
  public:
    // The rig takes over the pointer, and the service is then built on the rig's tracker and
    // store. Logging is switched on because tests search and count the captured messages.
    explicit Launch(std::shared_ptr<FaultInjectingFileSystem> fs) : rig(std::move(fs)) {
        AnalyticsConfiguration configuration;
        configuration.isLoggingEnabled = true;
        service = AnalyticsServiceFactory::Create(rig.flowTracker, rig.store, configuration);
        service->Initialize();
    }
    // The default target matches the type of the proxy below, so such an event shows up in
    // proxy->received. An event for ProductAnalytics alone is not recorded there.
    void Track(const std::string& name, ConsumerType targets = ConsumerType::Attribution) {
        service->TrackEvent(AnalyticsEventData(name), targets);
    }
    // The argument true means a pause; tests pass false for a resume. The handlers are awaited
    // before the flush, so writes they queue are covered by it and the record can be checked right
    // after this call.
    void Pause() {
        auto fanOut = rig.flowTracker->HandlePauseInterruption(true);
        rig.Await(fanOut);
        fanOut.GetResult();
        rig.Flush();
    }
    // Hands back the running task, so that a test can act in the middle of the restore. Compose is
    // the variant that drives it to the end.
    engine::tasks::Task<void> StartComposition() { return service->CompleteCompositionAsync({proxy}); }
    void Compose() {
        auto composition = StartComposition();
        rig.Await(composition);
        composition.GetResult();
        rig.Flush();
    }

    // Declared first, hence destroyed last, after the service that was built on its tracker and
    // store.
    StoreRig rig;
    std::shared_ptr<AnalyticsService> service;
    std::shared_ptr<RecordingProxy> proxy = std::make_shared<RecordingProxy>(ConsumerType::Attribution);
};

// GoogleTest builds a new fixture for each test, so no record passes from one test to another. The
// log capture spans all launches of a test, and its counts add up over them.
class DeferredEventsTest : public ::testing::Test {
  protected:
    LogCapture log;
    std::shared_ptr<FaultInjectingFileSystem> fs = std::make_shared<FaultInjectingFileSystem>();
};

}  // namespace

// The inner scope destroys the first launch before the second is built, so the event can pass
// between them only through the file system. The restored event comes ahead of the one tracked in
// this run, and "(none)" stands for an event without parameters.
TEST_F(DeferredEventsTest, Hello) {
    {
        Launch first(fs);
        first.Track("OPENED");
        first.Pause();  // the application goes to the background and is never composed
    }
    Launch second(fs);
    second.Track("AGAIN");
    second.Compose();
    EXPECT_EQ(second.proxy->received, (Names{"OPENED(none)", "AGAIN(none)"}));
    EXPECT_FALSE(second.rig.Has(kKey));
}

TEST_F(DeferredEventsTest, TheStoredFormKeepsItsMemberOrderAndValueKinds) {
    AnalyticsEventData event("LAUNCH_SESSION_COMPLETED");
    event.AddParameter("session_time", 42);
    event.AddParameter("session_number", 3);
    // The numbers under TargetProxies are the flag values: 2 is ProductAnalytics, 1 is
    // Attribution, their union below gives 3, and All is -1. Changing them would alter the meaning
    // of records already on disk.
    EXPECT_EQ(
        DeferredEventConverter::Write({DeferredEvent(event, ConsumerType::ProductAnalytics)}),
        "[{\"EventData\":{\"EventName\":\"LAUNCH_SESSION_COMPLETED\",\"Parameters\":{\"session_time\":42,"
        "\"session_number\":3}},\"TargetProxies\":2}]");

    AnalyticsEventData kinds("K\"1");
    // Has to be written as 1.0 and not as 1, or it would read back as an integer and fail the type
    // check below. The key also sorts after "a_long", so the expected text proves insertion order,
    // not alphabetical order.
    kinds.AddParameter("z_double", 1.0);
    // This is 1099511627776. Its low 32 bits are zero, so a narrowing to 32 bits anywhere on the
    // way would show up as 0.
    kinds.AddParameter("a_long", std::int64_t{1} << 40);
    kinds.AddParameter("text", "line\nbreak");
    kinds.AddParameter("flag", false);
    kinds.AddParameter("none", nullptr);
    // An ordered_json keeps "b" ahead of "a"; the plain json type would sort the two keys and
    // change the text.
    kinds.AddParameter("object", nlohmann::ordered_json{{"b", 1}, {"a", 2}});
    const std::string text = DeferredEventConverter::Write(
        {DeferredEvent(kinds, ConsumerType::All),
         DeferredEvent(AnalyticsEventData("EMPTY"),
                       ConsumerType::Attribution | ConsumerType::ProductAnalytics)});
    EXPECT_EQ(
        text,
        "[{\"EventData\":{\"EventName\":\"K\\\"1\",\"Parameters\":{\"z_double\":1.0,\"a_long\":1099511627776,"
        "\"text\":\"line\\nbreak\",\"flag\":false,\"none\":null,\"object\":{\"b\":1,\"a\":2}}},"
        "\"TargetProxies\":-1},{\"EventData\":{\"EventName\":\"EMPTY\",\"Parameters\":{}},\"TargetProxies\":"
        "3}]");

    auto read = DeferredEventConverter::Read(text);
    ASSERT_TRUE(read.isReadable);
    // An ASSERT and not an EXPECT, because the lines below index the events and must not run on a
    // shorter list.
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(DeferredEventConverter::Write(read.events), text);  // the round trip is exact
    const auto& back = read.events[0].EventData().GetParameters();
    EXPECT_TRUE(std::holds_alternative<double>(*back.Find("z_double")));
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(*back.Find("a_long")));
    EXPECT_TRUE(std::holds_alternative<bool>(*back.Find("flag")));
    EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(*back.Find("none")));
    EXPECT_TRUE(std::holds_alternative<nlohmann::ordered_json>(*back.Find("object")));
    EXPECT_EQ(read.events[0].TargetProxies(), ConsumerType::All);
    EXPECT_EQ(read.events[1].TargetProxies(), static_cast<ConsumerType>(3));

    // A 32-bit integer comes back as a 64-bit one.
    auto narrowed = DeferredEventConverter::Read(
        "[{\"EventData\":{\"EventName\":\"N\",\"Parameters\":{\"v\":42}},\"TargetProxies\":2}]");
    // JSON text carries no integer width, so 42 cannot come back as the type it was added with.
    // std::get throws if the variant holds another alternative, which makes this a check of the
    // type as well as of the value.
    EXPECT_EQ(std::get<std::int64_t>(*narrowed.events[0].EventData().GetParameters().Find("v")), 42);
}

TEST_F(DeferredEventsTest, ANonFiniteDoubleIsStoredAsNullAndReadsBackAsAMissingValue) {
    // JSON has no NaN or infinity: such a value is written as null, the record stays readable, and
    // the parameter comes back as a missing value beside the others.
    AnalyticsEventData event("REVENUE");
    event.AddParameter("nan", std::numeric_limits<double>::quiet_NaN());
    event.AddParameter("up", std::numeric_limits<double>::infinity());
    event.AddParameter("down", -std::numeric_limits<double>::infinity());
    event.AddParameter("kept", 0.5);
    const std::string text = DeferredEventConverter::Write({DeferredEvent(event, ConsumerType::All)});
    EXPECT_EQ(text,
              "[{\"EventData\":{\"EventName\":\"REVENUE\",\"Parameters\":{\"nan\":null,\"up\":null,"
              "\"down\":null,\"kept\":0.5}},\"TargetProxies\":-1}]");
    auto read = DeferredEventConverter::Read(text);
    ASSERT_TRUE(read.isReadable);
    ASSERT_EQ(read.events.size(), 1u);
    const auto& back = read.events[0].EventData().GetParameters();
    // Find returns a pointer. A null pointer would mean that the parameter is gone, while a
    // pointer to a nullptr_t means it is present without a value, so the pointer is checked before
    // it is dereferenced.
    for (const char* key : {"nan", "up", "down"}) {
        ASSERT_NE(back.Find(key), nullptr) << key;
        EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(*back.Find(key))) << key;
    }
    EXPECT_EQ(std::get<double>(*back.Find("kept")), 0.5);
}

namespace {
// A pause subscriber that writes its own key at High priority: the store performs operations of
// one priority in the order they were queued, so the order in which the file system first sees
// each key is the order in which the pause handlers ran.
class StoreProbe final : public qmodules::application_flow_tracker::IPauseSubscription {
  public:
    // Keeps a reference to the rig, so the rig must outlive the probe.
    StoreProbe(StoreRig& rig, std::string key) : _rig(rig), _key(std::move(key)) {}
    engine::tasks::Task<void> HandlePauseAsync(bool) override {
        // Awaiting the write keeps this handler unfinished until the store has performed it.
        co_await _rig.store->WriteAsync(_key, "x", qmodules::persistent_storage::OperationPriority::High);
    }

  private:
    StoreRig& _rig;
    std::string _key;
};
}  // namespace

// The subscriptions are made in the order low, service, high, the reverse of the expected result.
// Plain subscription order would therefore put "probe_low" first, and the test passes only if
// importance decides.
TEST_F(DeferredEventsTest, ThePauseSaveRunsAtNormalImportance) {
    StoreRig rig(fs);
    std::mutex mutex;
    Names firstSeen;
    // Notes each key at the first file call whose path contains it; later calls for the same key
    // add nothing. The mutex guards firstSeen between this hook and the final check.
    fs->SetHook([&](const FaultInjectingFileSystem::Call& call) {
        std::lock_guard lock(mutex);
        for (const char* key : {"probe_high", "deferred_events", "probe_low"}) {
            if (call.path.find(key) != std::string::npos &&
                std::find(firstSeen.begin(), firstSeen.end(), key) == firstSeen.end())
                firstSeen.push_back(key);
        }
    });
    using qmodules::application_flow_tracker::ImportanceLevel;
    StoreProbe low(rig, "probe_low");
    auto lowSubscription = rig.flowTracker->SubscribePause(ImportanceLevel::Low, low);
    auto service = AnalyticsServiceFactory::Create(rig.flowTracker, rig.store, AnalyticsConfiguration{});
    service->Initialize();
    StoreProbe high(rig, "probe_high");
    auto highSubscription = rig.flowTracker->SubscribePause(ImportanceLevel::High, high);
    // Without a queued event the pause would write nothing, and "deferred_events" would be missing
    // from the observed order.
    service->TrackEvent(AnalyticsEventData("QUEUED"), ConsumerType::ProductAnalytics);

    auto fanOut = rig.flowTracker->HandlePauseInterruption(true);
    rig.Await(fanOut);
    rig.Flush();
    // The hook refers to locals of this test, while the file system belongs to the fixture and
    // lives longer, so the hook is removed before they go out of scope.
    fs->SetHook(nullptr);
    std::lock_guard lock(mutex);
    EXPECT_EQ(firstSeen, (Names{"probe_high", "deferred_events", "probe_low"}));
}

TEST_F(DeferredEventsTest, ARecordNestedTooDeeplyIsRefusedInsteadOfExhaustingTheStack) {
    // The parameters object is the fourth container; `levels` more nest inside one parameter.
    const auto nested = [](std::size_t levels) {
        return "[{\"EventData\":{\"EventName\":\"deep\",\"Parameters\":{\"p\":" + std::string(levels, '[') +
               std::string(levels, ']') + "}},\"TargetProxies\":1}]";
    };
    // The four containers outside the parameter are the list, the event, its EventData and its
    // Parameters. With the limit of 128 named in the error, 124 inner levels are still accepted
    // and 125 are refused.
    const std::size_t inside = DeferredEventConverter::MaxDepth - 4;
    auto deepest = DeferredEventConverter::Read(nested(inside));
    ASSERT_TRUE(deepest.isReadable);
    EXPECT_EQ(DeferredEventConverter::Write(deepest.events), nested(inside));
    // The first value tests the exact edge, the second a depth at which one stack frame per level
    // could exhaust the stack.
    for (const std::size_t levels : {inside + 1, std::size_t{300000}}) {
        auto refused = DeferredEventConverter::Read(nested(levels));
        EXPECT_FALSE(refused.isReadable) << levels;
        EXPECT_EQ(refused.error, "the record nests deeper than 128 levels");
    }

    Launch launch(fs);
    // Sends the same text through the storage: the refusal is logged as an error, and the full
    // text is kept under the ".corrupt" key.
    launch.rig.Put(kKey, nested(300000));
    launch.Compose();
    EXPECT_TRUE(
        log.Has("ERROR DeferredEventsStorage: Failed to deserialize deferred events: the record nests"));
    EXPECT_EQ(launch.rig.Stored(kKey + ".corrupt"), nested(300000));
}

TEST_F(DeferredEventsTest, TheQueueHoldsFiftyAndTheFiftyFirstIsDroppedWithAWarning) {
    Launch launch(fs);
    // E0 to E49 fill the queue and E50 is refused, so on overflow the newest event is lost and the
    // older ones stay.
    for (int i = 0; i < 51; ++i) launch.Track("E" + std::to_string(i));
    EXPECT_EQ(
        log.Count(
            "WARN DeferredEventsQueue: Deferred events queue is full, skipping event. Maximum size is 50"),
        1);
    launch.Compose();
    ASSERT_EQ(launch.proxy->received.size(), 50u);
    EXPECT_EQ(launch.proxy->received.front(), "E0(none)");
    EXPECT_EQ(launch.proxy->received.back(), "E49(none)");
}

TEST_F(DeferredEventsTest, ARestoreIntoANearlyFullQueueKeepsTheLatestStoredEventsInFront) {
    Launch launch(fs);
    // Three stored and 48 queued events make 51, one more than the queue holds. The oldest stored
    // event, S1, gives way, so S2 and S3 precede Q0. The log still reports 3 restored, since it
    // counts the events of the record and not those that fitted.
    launch.rig.Put(kKey, Record({{"S1", 1}, {"S2", 1}, {"S3", 1}}));
    for (int i = 0; i < 48; ++i) launch.Track("Q" + std::to_string(i));
    launch.Compose();
    ASSERT_EQ(launch.proxy->received.size(), 50u);
    EXPECT_EQ(launch.proxy->received[0], "S2(none)");
    EXPECT_EQ(launch.proxy->received[1], "S3(none)");
    EXPECT_EQ(launch.proxy->received[2], "Q0(none)");
    EXPECT_EQ(log.Count("Deferred events queue is full"), 1);
    EXPECT_TRUE(log.Has(
        "INFO DeferredEventsStorage: Successfully restored and cleared 3 deferred events from storage"));
    EXPECT_FALSE(launch.rig.Has(kKey));
}

TEST_F(DeferredEventsTest, PausesSaveACopyOfTheWholeQueueAndResumesNeverWrite) {
    Launch launch(fs);
    launch.rig.Put(kKey, Record({{"OLD", 2}}));
    launch.Pause();  // empty queue: nothing is read or written, the stored record stays
    EXPECT_EQ(launch.rig.Stored(kKey), Record({{"OLD", 2}}));
    EXPECT_EQ(log.Count("Main file not found for key: deferred_events"), 0);

    // A and B target ProductAnalytics alone, as does the stored OLD, so the Attribution proxy
    // receives none of them at the end. Their place in the record is what counts here.
    launch.Track("A", ConsumerType::ProductAnalytics);
    launch.Track("B", ConsumerType::ProductAnalytics);
    launch.Pause();
    // The first save with a filled queue puts the earlier record's events in front of its own, so
    // OLD is not lost.
    EXPECT_EQ(launch.rig.Stored(kKey), Record({{"OLD", 2}, {"A", 2}, {"B", 2}}));
    launch.Track("C", ConsumerType::Attribution);
    launch.Pause();
    // The second pause replaces the record with the full list. Appending the queue to the stored
    // text would have listed A and B twice.
    EXPECT_EQ(launch.rig.Stored(kKey), Record({{"OLD", 2}, {"A", 2}, {"B", 2}, {"C", 1}}));

    launch.Track("D");
    // A resume leaves the record as it was, so D exists only in memory until composition delivers
    // it.
    auto resume = launch.rig.flowTracker->HandlePauseInterruption(false);
    launch.rig.Await(resume);
    launch.rig.Flush();
    EXPECT_EQ(launch.rig.Stored(kKey), Record({{"OLD", 2}, {"A", 2}, {"B", 2}, {"C", 1}}));

    launch.Compose();  // each event once, the stored one first
    EXPECT_EQ(launch.proxy->received, (Names{"C(none)", "D(none)"}));
    EXPECT_FALSE(launch.rig.Has(kKey));
    launch.Pause();  // after composition nothing is saved any more
    EXPECT_FALSE(launch.rig.Has(kKey));
}

TEST_F(DeferredEventsTest, AnUndecodableRecordIsMovedAsideAndCompositionGoesOn) {
    const std::vector<std::string> unreadable = {"{not json", "{\"EventData\":1}", "42"};
    // Covers broken JSON, an object in place of the list and a bare number. Each text gets its own
    // file system, so a ".corrupt" record from one round cannot satisfy the next, while the shared
    // log collects the three errors counted at the end.
    for (const auto& text : unreadable) {
        auto local = std::make_shared<FaultInjectingFileSystem>();
        Launch launch(local);
        launch.rig.Put(kKey, text);
        launch.Track("NEW");
        launch.Compose();
        EXPECT_EQ(launch.proxy->received, (Names{"NEW(none)"})) << text;
        EXPECT_FALSE(launch.rig.Has(kKey)) << text;
        EXPECT_EQ(launch.rig.Stored(kKey + ".corrupt"), text);
    }
    EXPECT_EQ(log.Count("ERROR DeferredEventsStorage: Failed to deserialize deferred events: "), 3);
}

TEST_F(DeferredEventsTest, ARecordThatIsNoGzipMemberIsMovedAsideAndLaterPausesSave) {
    Launch launch(fs);
    const std::string corrupt = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff not deflate";
    // Placed and read back through the file system instead of the store, so the comparison is
    // between raw file contents.
    fs->PutDurable(launch.rig.Path(kKey), corrupt);
    launch.Track("NOW");
    // The pause itself meets the bad record while saving, moves it aside and then writes its own
    // event. Contrast a failed read, where the save is skipped.
    launch.Pause();
    EXPECT_TRUE(log.Has("ERROR DeferredEventsStorage: Failed to deserialize deferred events: gzip data"));
    EXPECT_EQ(fs->ReadAll(launch.rig.Path(kKey + ".corrupt")), corrupt);
    EXPECT_EQ(launch.rig.Stored(kKey), Record({{"NOW", 1}}));  // the pause was not held back
    launch.Compose();
    EXPECT_EQ(launch.proxy->received, (Names{"NOW(none)"}));
}

TEST_F(DeferredEventsTest, ElementsWithoutANameOrTargetsAreSkippedAndTheRestRestored) {
    Launch launch(fs);
    // Of seven elements five are skipped: one without a name, one with an empty name, one without
    // targets, the number 7 and one whose parameters are an array. Null parameters count as none
    // and an unknown member is ignored, so KEPT survives. ALSO_KEPT has targets 3, which include
    // Attribution.
    launch.rig.Put(
        kKey,
        "[{\"EventData\":{\"Parameters\":{}},\"TargetProxies\":1},"
        "{\"EventData\":{\"EventName\":\"\"},\"TargetProxies\":1},"
        "{\"EventData\":{\"EventName\":\"NO_TARGETS\"}},"
        "{\"EventData\":{\"EventName\":\"KEPT\",\"Parameters\":null,\"Extra\":1},\"TargetProxies\":1},"
        "7,"
        "{\"EventData\":{\"EventName\":\"BAD_PARAMS\",\"Parameters\":[1]},\"TargetProxies\":1},"
        "{\"EventData\":{\"EventName\":\"ALSO_KEPT\",\"Parameters\":{\"x\":\"y\"}},\"TargetProxies\":3}]");
    launch.Compose();
    EXPECT_EQ(launch.proxy->received, (Names{"KEPT(none)", "ALSO_KEPT(x=y)"}));
    EXPECT_EQ(log.Count("WARN DeferredEventsStorage: Skipped a stored deferred event"), 5);
    EXPECT_TRUE(log.Has("Successfully restored and cleared 2 deferred events from storage"));
    EXPECT_FALSE(launch.rig.Has(kKey));
}

TEST_F(DeferredEventsTest, ANullRecordWarnsAndStays) {
    Launch launch(fs);
    launch.rig.Put(kKey, "null");
    // The literal null parses, so it is not treated as corrupt: composition warns, and the record
    // is neither moved aside nor deleted.
    launch.Compose();
    EXPECT_TRUE(
        log.Has("WARN DeferredEventsStorage: Failed to deserialize deferred events: events list is null"));
    EXPECT_EQ(launch.rig.Stored(kKey), "null");
}

TEST_F(DeferredEventsTest, APauseWhileTheRestoreAwaitsItsDeleteStoresNothingForTheNextLaunch) {
    {
        Launch first(fs);
        first.rig.Put(kKey, Record({{"STORED", 1}}));
        first.Track("THIS_RUN");
        Gate gate;
        gate.Arm(first.rig, "Delete", kKey);
        auto composition = first.StartComposition();
        // Once the gate is reached the delete is under way but held, which fixes the moment at
        // which the pause arrives.
        ASSERT_TRUE(first.rig.Pump([&] { return gate.Reached(); }));
        auto pause =
            first.rig.flowTracker->HandlePauseInterruption(true);  // writes the queue behind the delete
        // Opened before either task is awaited, because the composition cannot finish while its
        // delete is held.
        gate.Open();
        first.rig.Await(composition);
        composition.GetResult();
        first.rig.Await(pause);
        first.rig.Flush();
        EXPECT_EQ(first.proxy->received, (Names{"STORED(none)", "THIS_RUN(none)"}));
        // Had the pause's copy of the queue outlived the delete, the next launch would deliver
        // both events again.
        EXPECT_FALSE(first.rig.Has(kKey));
    }
    Launch next(fs);
    next.Compose();
    EXPECT_TRUE(next.proxy->received.empty());  // nothing is delivered a second time
}

TEST_F(DeferredEventsTest, APauseDuringTheRestoresReadNeverReplacesTheEarlierRunsRecord) {
    Launch launch(fs);
    launch.rig.Put(kKey, Record({{"EARLIER", 1}}));
    launch.Track("NOW");
    Gate read;
    read.Arm(launch.rig, "ReadAll", kKey);
    auto composition = launch.StartComposition();
    ASSERT_TRUE(launch.rig.Pump([&] { return read.Reached(); }));
    auto pause = launch.rig.flowTracker->HandlePauseInterruption(true);
    // Let the read go, and hold the restore's delete: until it runs, the record on disk must still
    // hold the earlier run's event, whatever the pause wrote.
    Gate del;
    // Armed before the read is released; otherwise the delete could run before anything held it,
    // and the record could not be examined in between.
    del.Arm(launch.rig, "Delete", kKey);
    read.Open();
    ASSERT_TRUE(launch.rig.Pump([&] { return del.Reached(); }));
    EXPECT_NE(launch.rig.Stored(kKey).find("EARLIER"), std::string::npos);
    del.Open();
    launch.rig.Await(composition);
    composition.GetResult();
    launch.rig.Await(pause);
    launch.rig.Flush();
    EXPECT_EQ(launch.proxy->received, (Names{"EARLIER(none)", "NOW(none)"}));
    EXPECT_FALSE(launch.rig.Has(kKey));
}

TEST_F(DeferredEventsTest, ARecordThatCannotBeReadIsLeftAloneAndNotOverwritten) {
    Launch launch(fs);
    launch.rig.Put(kKey, Record({{"KEEP", 1}}));
    // The record exists but cannot be read. A save in this state would replace KEEP without having
    // merged it, which is why the save is skipped and the warning logged.
    fs->SetHook([](const FaultInjectingFileSystem::Call& call) {
        if (call.op == "ReadAll" && call.path.find(kKey) != std::string::npos)
            throw engine::platform::FileSystemError("permission denied");
    });
    launch.Track("NOW");
    launch.Pause();
    EXPECT_TRUE(log.Has("ERROR DeferredEventsStorage: The stored deferred_events could not be read"));
    EXPECT_TRUE(log.Has("WARN DeferredEventsStorage: Save of deferred_events skipped"));
    // The hook is still set, so the restore fails as well; this run's own event is delivered all
    // the same.
    launch.Compose();
    EXPECT_EQ(launch.proxy->received, (Names{"NOW(none)"}));
    fs->SetHook(nullptr);
    EXPECT_EQ(launch.rig.Stored(kKey), Record({{"KEEP", 1}}));
}

TEST_F(DeferredEventsTest, TwoLaunchesDeliverTheFirstsEventsExactlyOnce) {
    {
        Launch first(fs);
        first.Track("FIRST_A");
        first.Track("FIRST_B", ConsumerType::All);
        first.Pause();
    }
    {
        Launch second(fs);
        second.Track("SECOND");
        // SECOND is now both in the record and in the queue. The composition that follows must
        // deliver it once, after the two events of the first run.
        second.Pause();  // before composition: the first run's events stay in the record
        second.Compose();
        EXPECT_EQ(second.proxy->received, (Names{"FIRST_A(none)", "FIRST_B(none)", "SECOND(none)"}));
    }
    Launch third(fs);
    third.Compose();
    EXPECT_TRUE(third.proxy->received.empty());
}
