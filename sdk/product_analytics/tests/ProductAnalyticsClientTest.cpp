#include <gtest/gtest.h>

#include "engine/platform/FaultInjectingFileSystem.h"
#include "sdk/product_analytics/ProductAnalyticsClient.h"
#include "sdk/recording/RecordedCalls.h"

using namespace sdk::product_analytics;
using Names = std::vector<std::string>;
using sdk::recording::ArgumentsOf;
using sdk::recording::CallNames;

TEST(ProductAnalyticsClient, Hello) {
    // Start the client, log an event and upload: every call is recorded, and the outbox shows it.
    auto fs = std::make_shared<engine::platform::FaultInjectingFileSystem>();
    ProductAnalyticsClient client(fs, "/data");
    client.Initialize("key-123456", "user-abcdef");
    client.LogEvent("LAUNCH_SESSION_STARTED", Properties{{"session_number", 2}});
    client.UploadEvents();

    EXPECT_EQ(CallNames(client.Recorder()), (Names{"initialize", "logEvent", "uploadEvents"}));
    EXPECT_EQ(ArgumentsOf(client.Recorder(), "uploadEvents"), "{\"outcome\":\"sent\",\"sent\":1}");
    const std::string outbox = fs->ReadAll("/data/sdk_outbox/product_analytics.jsonl");
    // Four characters of each secret survive, so key-123456 shows as key-... and user-abcdef as
    // user...; the next check searches the whole file for the rest of the key.
    EXPECT_NE(outbox.find("\"apiKey\":\"key-...\",\"userId\":\"user...\""), std::string::npos);
    EXPECT_EQ(outbox.find("123456"), std::string::npos);
    EXPECT_NE(outbox.find("\"eventProperties\":{\"session_number\":2}"), std::string::npos);
}

TEST(ProductAnalyticsClient, UploadsSendTheQueueAsOneBatchAndAFailedOneKeepsIt) {
    ProductAnalyticsClient client;
    client.LogEvent("A");
    client.SetUserProperty("session", 3);
    client.UploadEvents();  // before Initialize the batch waits
    // The event and the property change count as one entry each.
    EXPECT_EQ(client.QueuedCount(), 2u);

    client.Initialize("key", "user");
    // Applies to the next upload alone; the one after it succeeds with no further setup.
    client.FailNextUploads(1);
    client.UploadEvents();
    EXPECT_EQ(client.QueuedCount(), 2u);
    client.UnsetUserProperty("old");
    client.UploadEvents();
    EXPECT_EQ(client.QueuedCount(), 0u);

    Names outcomes;
    for (const auto& call : client.Recorder().Calls("uploadEvents"))
        outcomes.push_back(call.Arguments["outcome"].get<std::string>() + "/" +
                           call.Arguments["sent"].dump());
    // Uploads that send nothing are recorded too, with a count of 0. The last one carries the two
    // entries kept so far plus the unset: 2 + 1 = 3.
    EXPECT_EQ(outcomes, (Names{"not initialized/0", "failed/0", "sent/3"}));
}

TEST(ProductAnalyticsClient, UserPropertiesKeepTheirTypeAndTextLiteralsAreText) {
    ProductAnalyticsClient client;
    client.SetUserProperty("b", true);
    client.SetUserProperty("d", 2.5);
    client.SetUserProperty("f", 1.5f);
    client.SetUserProperty("i", 7);
    // The braces make the shift happen in 64 bits. The result, 1099511627776, does not fit in 32
    // bits, so narrowing on the way would show.
    client.SetUserProperty("l", std::int64_t{1} << 40);
    client.SetUserProperty("s", std::string("x"));
    // C++ prefers converting a character pointer to bool over building a std::string, so without
    // handling of its own a literal would be recorded as a bool.
    client.SetUserProperty("literal", "text");
    Names seen;
    for (const auto& call : client.Recorder().Calls("setUserProperty"))
        seen.push_back(call.Arguments["key"].get<std::string>() + ":" +
                       call.Arguments["type"].get<std::string>() + "=" + call.Arguments["value"].dump());
    EXPECT_EQ(seen, (Names{"b:bool=true", "d:double=2.5", "f:float=1.5", "i:int=7", "l:long=1099511627776",
                           "s:string=\"x\"", "literal:string=\"text\""}));
}

TEST(ProductAnalyticsClient, TheDefaultClientIsWhatTheCompositionInstalledAndNoneBefore) {
    EXPECT_EQ(GetDefaultClient(), nullptr);
    {
        ScopedDefaultClient outer;
        EXPECT_EQ(GetDefaultClient().get(), &*outer);
        {
            ScopedDefaultClient inner;
            EXPECT_EQ(GetDefaultClient().get(), &*inner);
        }
        EXPECT_EQ(GetDefaultClient().get(), &*outer);
    }
    EXPECT_EQ(GetDefaultClient(), nullptr);
}

TEST(ProductAnalyticsClient, AScriptedFailureThrowsBeforeTheCallHasAnyEffect) {
    ProductAnalyticsClient client;
    client.Failures().FailNext("setUserProperty", 1, "offline");
    try {
        client.SetUserProperty("session", 1);
        ADD_FAILURE() << "no failure";
    } catch (const sdk::recording::ServiceError& e) {
        EXPECT_STREQ(e.what(), "product_analytics.setUserProperty: offline");
    }
    EXPECT_EQ(client.QueuedCount(), 0u);
    client.SetUserProperty("session", 2);
    // ArgumentsOf picks the first matching call by default, so the value 2 proves that the failed
    // call with 1 left no record.
    EXPECT_EQ(ArgumentsOf(client.Recorder(), "setUserProperty"),
              "{\"key\":\"session\",\"type\":\"int\",\"value\":2}");
}
