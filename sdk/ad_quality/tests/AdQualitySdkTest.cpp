/*
 * Exercises the answers of Initialize through a listener that collects them as text. The tests
 * queue a script, call Initialize and wait for the callback worker before reading the answers,
 * since these arrive on another thread. The last test reads the outbox back through an in-memory
 * recorder and a test file system instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/platform/FaultInjectingFileSystem.h"
#include "sdk/ad_quality/AdQualitySdk.h"

using namespace sdk::ad_quality;

namespace {
// Keeps answers in arrival order, so a test can compare the whole sequence with a list of strings.
// The mutex is needed because the worker adds while the test thread may read.
class Listener final : public IInitListener {
  public:
    void OnInitSuccess() override { Add("success"); }
    void OnInitFailed(InitError error, const std::string& message) override {
        Add("failed " + std::string(EnumName(error)) + " " + message);
    }
    std::vector<std::string> Answers() const {
        std::lock_guard lock(_mutex);
        return _answers;
    }
    std::atomic<bool> onCaller{false};

  private:
    void Add(std::string answer) {
        // Latches to true once an answer arrives on the constructing thread, and is not reset by
        // later answers.
        if (std::this_thread::get_id() == _caller) onCaller = true;
        std::lock_guard lock(_mutex);
        _answers.push_back(std::move(answer));
    }
    mutable std::mutex _mutex;
    std::vector<std::string> _answers;
    // Initialized when the listener is constructed, so it holds the test's thread, which is also
    // the one calling Initialize.
    std::thread::id _caller = std::this_thread::get_id();
};
}  // namespace

TEST(AdQualitySdk, Hello) {
    AdQualitySdk sdk;
    auto listener = std::make_shared<Listener>();
    sdk.Initialize("app-key", Configuration().SetInitListener(listener).SetUserId("user"));
    // With no script queued the answer comes after the default 50 ms; reading the list without
    // this wait would find it empty.
    sdk.WaitForCallbacks();
    EXPECT_EQ(listener->Answers(), std::vector<std::string>{"success"});
    EXPECT_FALSE(listener->onCaller) << "the listener is called from the library's thread";
}

TEST(AdQualitySdk, ScriptedAnswers) {
    struct Case {
        InitScript::Outcome outcome;
        std::string appKey;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {InitScript::Outcome::Success, "k", {"success"}},
        {InitScript::Outcome::Failure, "k", {"failed InternalError Initialization failed"}},
        {InitScript::Outcome::SuccessThenFailure,
         "k",
         {"success", "failed InternalError Initialization failed"}},
        {InitScript::Outcome::NoAnswer, "k", {}},
        {InitScript::Outcome::Success, "", {"failed IllegalAppKey The app key is empty"}},
    };
    for (const auto& c : cases) {
        // A fresh library and listener for each case keep answers and leftover scripts from
        // reaching the next one.
        AdQualitySdk sdk;
        auto listener = std::make_shared<Listener>();
        InitScript script;
        script.outcome = c.outcome;
        // Replaces the default 50 ms delay, so the table runs without pauses.
        script.delay = {};
        sdk.Script(script);
        sdk.Initialize(c.appKey, Configuration().SetInitListener(listener));
        sdk.WaitForCallbacks();
        EXPECT_EQ(listener->Answers(), c.expected);
    }
}

TEST(AdQualitySdk, AScriptedThrowAnswersNothing) {
    AdQualitySdk sdk;
    auto listener = std::make_shared<Listener>();
    sdk.Script({InitScript::Outcome::Throw, InitError::Unknown, "native crash", {}});
    EXPECT_THROW(sdk.Initialize("k", Configuration().SetInitListener(listener)), std::runtime_error);
    // Gives a wrongly posted answer the time to show up before the list is checked.
    sdk.WaitForCallbacks();
    EXPECT_TRUE(listener->Answers().empty());
}

TEST(AdQualitySdk, TheOutboxShowsOnlyPrefixesOfTheKeyAndTheUserId) {
    auto fs = std::make_shared<engine::platform::FaultInjectingFileSystem>();
    auto sdk = AdQualitySdk::ForDataFolder(fs, "/data");
    sdk->Script({InitScript::Outcome::NoAnswer, InitError::Unknown, "", {}});
    sdk->Initialize("secret-app-key", Configuration()
                                          .SetTestMode(true)
                                          .SetLogLevel(LogLevel::Verbose)
                                          .SetUserId("0123456789abcdef0123456789abcdef"));
    // One line is expected: the initialize call itself, as no answer is recorded.
    const auto lines = fs->ReadAllLines("/data/sdk_outbox/ad_quality.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::ordered_json::parse(lines[0])["args"].dump(),
              "{\"appKey\":\"secr...\",\"testMode\":true,\"logLevel\":5,\"userId\":\"0123...\","
              "\"hasListener\":false}");
    // The recorder's memory keeps the full key; the shortening to four characters and dots,
    // "secr...", applies to the outbox.
    EXPECT_EQ(sdk->Recorder().Calls("initialize").at(0).Arguments["appKey"], "secret-app-key");
}
