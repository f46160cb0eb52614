/*
 * Drives the service against lib::AdQualitySdk, whose answer to a start can be scripted and whose
 * recorder lists the calls it received. Answers are posted from the library's thread and reach the
 * service when the loop runs frames, so tests pump until a task completes, or run a few frames to
 * show that it does not. The composition test at the end uses no fixture and obtains the service
 * from a context, as the factory registered by the asset builds it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "ads_quality/api/AdQualityServiceFactory.h"
#include "ads_quality/contextprocessor/AdQualityContextProcessorScriptable.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/testing/TestLoop.h"
#include "module_testkit/InstallationTokens.h"
#include "sdk/ad_quality/AdQualitySdk.h"
#include "service_locator/api/ServiceLocatorContext.h"

using namespace qmodules::ads_quality;
using engine::tasks::Task;
namespace lib = sdk::ad_quality;

namespace {

class AdQualityServiceTest : public ::testing::Test {
  protected:
    AdQualityServiceTest() { configuration.androidAppKey = "app-key"; }

    // The service keeps its own copy of the configuration, so a test must set the fields before
    // calling this.
    std::shared_ptr<AdQualityService> Service() {
        return AdQualityServiceFactory::Create(configuration, tokenProvider, library);
    }
    // Runs frames until the task completes (the library answers from its own thread).
    template <class T>
    bool Await(Task<T>& task) {
        return loop.PumpUntil([&] { return task.IsCompleted(); });
    }
    void Script(lib::InitScript::Outcome outcome) {
        lib::InitScript script;
        script.outcome = outcome;
        script.delay = {};
        // The service only logs the error and message; a failed start shows up to the caller as a
        // plain false.
        script.error = lib::InitError::IllegalUserId;
        script.message = "bad user";
        library->Script(script);
    }

    // Declared first and so destroyed last, after the library that posts to it.
    engine::testkit::TestLoop loop;
    std::shared_ptr<qmodules::installation_token::InstallationTokenProvider> tokenProvider =
        module_testkit::MakeTokenProvider();
    std::shared_ptr<lib::AdQualitySdk> library = std::make_shared<lib::AdQualitySdk>();
    AdQualityConfiguration configuration;
};

// Parameters, not lambda captures: they live in the coroutine's frame.
Task<void> StartAndNoteTheThread(std::shared_ptr<AdQualityService> service,
                                 engine::tasks::Scheduler& scheduler, bool& resumedOnMain) {
    // The result is dropped: what counts is the thread on which the next statement runs.
    co_await service->InitializeAsync();
    resumedOnMain = scheduler.IsMainThread();
}

}  // namespace

// No script is set, so this also shows that the library answers with success by default.
TEST_F(AdQualityServiceTest, Hello) {
    auto service = Service();
    Task<bool> start = service->InitializeAsync();
    ASSERT_TRUE(Await(start));
    EXPECT_TRUE(start.GetResult());
    EXPECT_TRUE(service->IsInitialized());
}

TEST_F(AdQualityServiceTest, TheLibraryGetsTheKeyTheModeTheLevelAndTheTokenAsUserId) {
    configuration.testMode = true;
    configuration.logLevel = LogLevel::Verbose;
    auto service = Service();
    Task<bool> start = service->InitializeAsync();
    ASSERT_TRUE(Await(start));
    const auto calls = library->Recorder().Calls("initialize");
    ASSERT_EQ(calls.size(), 1u);
    // Verbose is 4 in this module and 5 in the library, hence the logLevel of 5.
    EXPECT_EQ(calls[0].Arguments, (nlohmann::ordered_json{{"appKey", "app-key"},
                                                          {"testMode", true},
                                                          {"logLevel", 5},
                                                          {"userId", module_testkit::kTestToken},
                                                          {"hasListener", true}}));
}

TEST_F(AdQualityServiceTest, LogLevelsBecomeTheLibrarysOneHigherAndUnknownOnesInfo) {
    // The last three rows lie outside the enum's named values. The casts below are still well
    // defined, since the enum has a fixed underlying type.
    const std::vector<std::pair<int, lib::LogLevel>> table = {
        {0, lib::LogLevel::Error}, {1, lib::LogLevel::Warning}, {2, lib::LogLevel::Info},
        {3, lib::LogLevel::Debug}, {4, lib::LogLevel::Verbose}, {5, lib::LogLevel::Info},
        {-1, lib::LogLevel::Info}, {99, lib::LogLevel::Info},
    };
    for (const auto& [level, expected] : table) {
        EXPECT_EQ(AdQualityConfiguration::ConvertLogLevel(static_cast<LogLevel>(level)), expected) << level;
        AdQualityConfiguration c;
        c.logLevel = static_cast<LogLevel>(level);
        // Alternates the mode along the table, so both values get through the conversion: 0 gives
        // true, 1 gives false, and -1 gives false because -1 % 2 is -1.
        c.testMode = level % 2 == 0;
        const lib::Configuration record = c.ToNativeConfig();
        EXPECT_EQ(record.GetLogLevel(), expected);
        EXPECT_EQ(record.TestMode(), level % 2 == 0);
    }
}

TEST_F(AdQualityServiceTest, StartOutcomes) {
    struct Case {
        lib::InitScript::Outcome outcome;
        bool result;
    };
    const std::vector<Case> cases = {
        {lib::InitScript::Outcome::Success, true},
        {lib::InitScript::Outcome::Failure, false},
        {lib::InitScript::Outcome::SuccessThenFailure, true},  // a later failure does not undo the start
    };
    for (const auto& c : cases) {
        Script(c.outcome);
        // A new service for each case, so that _initialized starts out false; the library is
        // shared.
        auto service = Service();
        Task<bool> start = service->InitializeAsync();
        ASSERT_TRUE(Await(start));
        EXPECT_EQ(start.GetResult(), c.result);
        // Waits until the library has given all its answers, then runs frames to deliver them.
        // Without this the late failure of SuccessThenFailure might not have arrived when
        // IsInitialized is checked.
        library->WaitForCallbacks();
        loop.RunFrames(2);
        EXPECT_EQ(service->IsInitialized(), c.result);
    }
}

// The service passes the key on unchecked; the refusal comes from the library and ends in false,
// not in an exception.
TEST_F(AdQualityServiceTest, AnEmptyAppKeyFailsTheStart) {
    configuration.androidAppKey.clear();
    auto service = Service();
    Task<bool> start = service->InitializeAsync();
    ASSERT_TRUE(Await(start));
    EXPECT_FALSE(start.GetResult());
}

TEST_F(AdQualityServiceTest, AnErrorWhileStartingCompletesTheTaskWithIt) {
    Script(lib::InitScript::Outcome::Throw);
    auto service = Service();
    Task<bool> start = service->InitializeAsync();
    // No frame has run: the error is caught inside InitializeAsync and the source is complete
    // before it is awaited.
    ASSERT_TRUE(start.IsCompleted());
    EXPECT_THROW(start.GetResult(), std::runtime_error);
    // Nothing is left waiting: the next start asks the library again.
    Task<bool> again = service->InitializeAsync();
    // The scripted throw applied to one start only, so this one gets the default success. The
    // recorder counts both calls, the one that threw included.
    ASSERT_TRUE(Await(again));
    EXPECT_TRUE(again.GetResult());
    EXPECT_EQ(static_cast<int>(library->Recorder().Calls("initialize").size()), 2);
}

TEST_F(AdQualityServiceTest, ASecondStartWaitsForThePendingOneAndAfterSuccessStartsTheLibraryAgain) {
    Script(lib::InitScript::Outcome::NoAnswer);
    auto service = Service();
    Task<bool> first = service->InitializeAsync();
    // Finds the first start's source incomplete and waits on it, which is why the library is
    // called once for both tasks.
    Task<bool> second = service->InitializeAsync();
    loop.RunFrames(3);
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_FALSE(second.IsCompleted());
    service->OnAdQualitySdkInitSuccess();  // the answer at last
    // No frame is needed here, because setting the result resumes both waiters within the call.
    ASSERT_TRUE(first.IsCompleted() && second.IsCompleted());
    EXPECT_TRUE(first.GetResult());
    EXPECT_TRUE(second.GetResult());
    EXPECT_EQ(library->Recorder().Calls("initialize").size(), 1u);
    // After the success a new start with a source of its own: this one's answer decides it.
    Script(lib::InitScript::Outcome::Failure);
    Task<bool> third = service->InitializeAsync();
    // Had this start reused the first source, it would already be complete, with true.
    EXPECT_FALSE(third.IsCompleted());
    ASSERT_TRUE(Await(third));
    EXPECT_FALSE(third.GetResult());
    EXPECT_EQ(library->Recorder().Calls("initialize").size(), 2u);
}

TEST_F(AdQualityServiceTest, TheAnswerFromTheLibrarysThreadCompletesTheStartOnTheMainThread) {
    // The delay leaves the coroutine time to suspend before the answer comes, so it is the answer
    // that resumes it.
    library->Script(
        {lib::InitScript::Outcome::Success, lib::InitError::Unknown, "", std::chrono::milliseconds(20)});
    auto service = Service();
    bool resumedOnMain = false;
    Task<void> waiter = StartAndNoteTheThread(service, loop.GetScheduler(), resumedOnMain);
    ASSERT_TRUE(Await(waiter));
    EXPECT_TRUE(resumedOnMain);
    EXPECT_EQ(library->Recorder().Calls("onInitSuccess").size(), 1u);
}

TEST_F(AdQualityServiceTest, AnAnswerAfterTheServiceHasGoneIsDropped) {
    library->Script({lib::InitScript::Outcome::Success, lib::InitError::Unknown, "", {}});
    auto service = Service();
    Task<bool> start = service->InitializeAsync();
    // Drops the last strong reference although the start is pending: the coroutine uses a plain
    // this and the listener a weak pointer. The coroutine's own copy of the source outlives the
    // service.
    service.reset();
    library->WaitForCallbacks();
    // Runs the posted answer, which finds the weak pointer expired and does nothing.
    loop.RunFrames(2);
    EXPECT_FALSE(start.IsCompleted()) << "the start's waiter unwinds when the frame loop shuts down";
}

TEST(AdQualityComposition, TheShippedAssetRegistersAFactoryOverTheToken) {
    engine::testkit::TestLoop loop;
    std::shared_ptr<qmodules::installation_token::InstallationTokenProvider> tokenProvider =
        module_testkit::MakeTokenProvider();
    auto asset = engine::assets::SettingsRegistry::Instance().Load("AdQualityContextProcessorScriptable");
    auto processor = std::dynamic_pointer_cast<AdQualityContextProcessorScriptable>(asset);
    ASSERT_NE(processor, nullptr);
    ASSERT_NE(processor->settings, nullptr);
    const AdQualityConfiguration& c = processor->settings->Configuration();
    EXPECT_FALSE(c.AppKey().empty());
    EXPECT_EQ(c.LogLevel(), LogLevel::Info);
    EXPECT_FALSE(c.IsLoggingEnabled());

    qmodules::service_locator::ServiceLocatorContext context;
    // The interface is named explicitly because the factory asks for IAdQualitySdk; a deduced type
    // would be the concrete AdQualitySdk.
    context.Set<lib::IAdQualitySdk>(std::make_shared<lib::AdQualitySdk>());  // what the root registers
    context.Set(tokenProvider);
    processor->PrefillContext(context);
    context.CompleteComposition();
    // This request needs the factory to find both the library and the token provider set above.
    EXPECT_NE(context.Get<AdQualityService>(), nullptr);

    AdQualitySettings defaults;
    defaults.Deserialize(nlohmann::json::object());
    EXPECT_EQ(defaults.Configuration().LogLevel(), LogLevel::Info);
    // 42 is no named level, so the check looks at the converted one, where values outside 0 to 4
    // become Info.
    defaults.Deserialize({{"configuration", {{"logLevel", 42}}}});
    EXPECT_EQ(AdQualityConfiguration::ConvertLogLevel(defaults.Configuration().LogLevel()),
              lib::LogLevel::Info);
}
