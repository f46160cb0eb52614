/*
 * Drives the consent flow against a scripted ConsentSdk and checks what can be observed: the
 * task's result, the raised events, the log lines and the calls the library recorded. The fixture
 * holds the main loop, the current library and the lists that its event and log handlers fill. A
 * test usually gets a manager from Manager(), starts a flow and pumps the loop through Await, as
 * callbacks posted to the main thread wait for that. The last test takes its manager from the
 * shipped settings asset instead.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "consent/api/ConsentManager.h"
#include "consent/contextprocessor/ConsentContextProcessorScriptable.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/testing/TestLoop.h"
#include "sdk/consent/ConsentSdk.h"
#include "service_locator/api/ServiceLocatorContext.h"
#include "value_logger/implementation/LoggerManager.h"

using namespace qmodules::consent;
using sdk::consent::ConsentSdk;
using sdk::consent::FormError;
using Names = std::vector<std::string>;

namespace {

class ConsentTest : public ::testing::Test {
  protected:
    ConsentTest() {
        // The observer is set on the logger as a whole, not on one manager, so entries from other
        // contexts are filtered out.
        qmodules::value_logger::LoggerManager::SetEntryObserver(
            [this](qmodules::value_logger::LogLevel level, const qmodules::value_logger::LogEntry& e) {
                if (e.Context != "ConsentManager") return;
                std::lock_guard lock(_mutex);
                // Keeps the level and the text after "ConsentManager - ", which is 17 characters
                // long: an info entry ending in "ConsentManager - Showing Consent Form" becomes
                // "INFO Showing Consent Form".
                log.push_back(std::string(qmodules::value_logger::EnumName(level)) + " " +
                              e.Log.substr(e.Log.find("ConsentManager - ") + 17));
            });
    }
    // The observer captures this fixture, so it has to go before the members it writes to.
    ~ConsentTest() override { qmodules::value_logger::LoggerManager::SetEntryObserver(nullptr); }

    // Scripts the current library, so a test that wants a fresh one replaces `library` first.
    // Logging is passed as true directly, because the configuration's IsLoggingEnabled() always
    // returns false and would leave no lines to check.
    std::shared_ptr<ConsentManager> Manager(ConsentSdk::Script script,
                                            ConsentConfiguration configuration = {}) {
        library->SetScript(script);
        auto manager = std::make_shared<ConsentManager>(configuration, library, true);
        subscription = manager->OnConsentStatusChanged.Add([this](ConsentStatus status) {
            // One raise on another thread leaves this false for the rest of the test.
            raisedOnMain = raisedOnMain && std::this_thread::get_id() == _main;
            raised.push_back(std::string(EnumName(status)));
        });
        return manager;
    }
    // Pumps the loop until the task completes. A timeout returns Error, which Status() never
    // yields, so the caller's comparison fails as well and an unfinished task is not read.
    ConsentStatus Await(engine::tasks::Task<ConsentStatus>& task) {
        EXPECT_TRUE(loop.PumpUntil([&] { return task.IsCompleted(); })) << "timed out";
        return task.IsCompleted() ? task.GetResult() : ConsentStatus::Error;
    }
    Names Logged() {
        std::lock_guard lock(_mutex);
        return log;
    }
    void ClearLog() {
        std::lock_guard lock(_mutex);
        log.clear();
    }

    engine::testkit::TestLoop loop;
    std::shared_ptr<ConsentSdk> library = std::make_shared<ConsentSdk>();
    engine::events::Subscription subscription;
    Names raised;
    bool raisedOnMain = true;
    Names log;

  private:
    std::thread::id _main = std::this_thread::get_id();
    std::mutex _mutex;
};

// Status 2 is ConsentStatus::Required. With a form available the flow goes on to load it; without
// one it ends right after the update.
ConsentSdk::Script Required(bool formAvailable) {
    ConsentSdk::Script script;
    script.statusAfterUpdate = 2;
    script.formAvailable = formAvailable;
    return script;
}

}  // namespace

TEST_F(ConsentTest, Hello) {
    auto manager = Manager({});  // the stand-in's default: consent is not required
    EXPECT_EQ(manager->Status(), ConsentStatus::Unknown);
    auto update = manager->UpdateConsentInformationAsync();
    EXPECT_EQ(Await(update), ConsentStatus::NotRequired);
    EXPECT_EQ(raised, (Names{"NotRequired"}));
    EXPECT_TRUE(manager->CanRequestAds());
    EXPECT_EQ(Logged(), (Names{"INFO Updating consent information"}));
}

TEST_F(ConsentTest, FlowsDrivenByTheScriptedLibrary) {
    struct Case {
        std::string name;
        ConsentSdk::Script script;
        ConsentStatus result;
        Names log;  // beyond "Updating consent information"
        Names calls;
    };
    auto withForm = Required(true);
    auto loadFails = Required(true);
    loadFails.loadError = FormError{"no network", 3};
    auto formFails = Required(true);
    formFails.formError = FormError{"closed by the system", 7};
    auto updateFails = Required(true);
    updateFails.updateError = FormError{"offline", 2};
    // Status 3 with a form available: the form is loaded but not shown, as OnFormLoaded shows it
    // only for 2 or 0.
    ConsentSdk::Script alreadyObtained;
    alreadyObtained.statusAfterUpdate = 3;
    alreadyObtained.formAvailable = true;
    // The recorded names cover both requests and callbacks, so the end of each list shows where
    // the flow stopped. A load or form error still gives Required, because the update had
    // succeeded; an update error gives Unknown, although the script asks for status 2.
    const std::vector<Case> cases = {
        {"not required",
         {},
         ConsentStatus::NotRequired,
         {},
         {"requestConsentInfoUpdate", "consentInfoUpdated"}},
        {"required, no form",
         Required(false),
         ConsentStatus::Required,
         {"ERROR Consent Form is not available."},
         {"requestConsentInfoUpdate", "consentInfoUpdated"}},
        {"required, form shown",
         withForm,
         ConsentStatus::Obtained,
         {"INFO Showing Consent Form",
          "INFO Consent form dismissed. Status: Obtained, Can request ads: True"},
         {"requestConsentInfoUpdate", "consentInfoUpdated", "loadConsentForm", "consentFormLoaded",
          "showConsentForm", "consentFormDismissed"}},
        {"form load error",
         loadFails,
         ConsentStatus::Required,
         {"ERROR Consent Form Load Error: no network, Error Code: 3"},
         {"requestConsentInfoUpdate", "consentInfoUpdated", "loadConsentForm", "consentFormLoaded"}},
        {"form error",
         formFails,
         ConsentStatus::Required,
         {"INFO Showing Consent Form", "ERROR Form Error: closed by the system, Error Code: 7"},
         {"requestConsentInfoUpdate", "consentInfoUpdated", "loadConsentForm", "consentFormLoaded",
          "showConsentForm", "consentFormDismissed"}},
        {"update error",
         updateFails,
         ConsentStatus::Unknown,
         {"ERROR Request Error: offline, Error Code: 2"},
         {"requestConsentInfoUpdate", "consentInfoUpdated"}},
        {"obtained earlier",
         alreadyObtained,
         ConsentStatus::Obtained,
         {},
         {"requestConsentInfoUpdate", "consentInfoUpdated", "loadConsentForm", "consentFormLoaded"}},
    };
    for (const auto& c : cases) {
        // A new library gives each case an empty call record. It must be in place before
        // Manager(), which scripts it and hands it to the manager.
        library = std::make_shared<ConsentSdk>();
        raised.clear();
        auto manager = Manager(c.script);
        ClearLog();
        auto update = manager->UpdateConsentInformationAsync();
        EXPECT_EQ(Await(update), c.result) << c.name;
        EXPECT_EQ(raised, (Names{std::string(EnumName(c.result))})) << c.name;
        Names expectedLog{"INFO Updating consent information"};
        expectedLog.insert(expectedLog.end(), c.log.begin(), c.log.end());
        EXPECT_EQ(Logged(), expectedLog) << c.name;
        Names calls;
        for (const auto& call : library->Recorder().Calls()) calls.push_back(call.Name);
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

TEST_F(ConsentTest, CallbacksFromTheLibrarysThreadAreHandledOnTheMainThread) {
    auto script = Required(true);
    script.callbackDelay = std::chrono::milliseconds(2);
    auto manager = Manager(script);
    auto update = manager->UpdateConsentInformationAsync();
    // Waits without pumping the loop, so the continuation cannot have run yet; that makes the two
    // checks below reliable.
    library->WaitForCallbacks();  // the update's callback has come, on the library's thread
    EXPECT_FALSE(update.IsCompleted());
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(Await(update), ConsentStatus::Obtained);
    EXPECT_EQ(raised, (Names{"Obtained"}));
    EXPECT_TRUE(raisedOnMain);
}

TEST_F(ConsentTest, ASecondUpdateLeavesNoCallerWaiting) {
    auto script = Required(true);
    script.callbackDelay = std::chrono::milliseconds(5);
    auto manager = Manager(script);
    auto first = manager->UpdateConsentInformationAsync();
    auto second = manager->UpdateConsentInformationAsync();
    // The second task is awaited first: if it had taken over the first one's source, the first
    // would never complete and its Await would time out. Both flows raise the event, hence two
    // entries.
    EXPECT_EQ(Await(second), ConsentStatus::Obtained);
    EXPECT_EQ(Await(first), ConsentStatus::Obtained);
    EXPECT_EQ(raised.size(), 2u);
}

TEST_F(ConsentTest, PrivacyOptionsShowAFormOnlyWhenRequired) {
    auto manager = Manager({});  // not required
    auto update = manager->UpdateConsentInformationAsync();
    Await(update);
    raised.clear();
    auto notRequired = manager->ShowPrivacyOptionsAsync();
    EXPECT_TRUE(notRequired.IsCompleted());  // at once, with the current status
    EXPECT_EQ(notRequired.GetResult(), ConsentStatus::NotRequired);
    EXPECT_EQ(raised, (Names{"NotRequired"}));

    ConsentSdk::Script required;
    required.privacyOptionsRequirement = 2;
    required.privacyFormError = FormError{"dismissed badly", 9};
    // Runs on the same library under a new script, and the first manager's lines stay in the log,
    // so the checks below search for single lines.
    auto second = Manager(required);
    auto secondUpdate = second->UpdateConsentInformationAsync();
    Await(secondUpdate);
    auto shown = second->ShowPrivacyOptionsAsync();
    EXPECT_FALSE(shown.IsCompleted());
    // The form error is only logged; the task still ends with the status left by the update.
    EXPECT_EQ(Await(shown), ConsentStatus::NotRequired);
    auto lines = Logged();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "INFO Showing Privacy Options/Consent Form"),
              lines.end());
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "ERROR Privacy Form Error: dismissed badly, Error Code: 9"),
        lines.end());
    EXPECT_EQ(library->Recorder().Calls("showPrivacyOptionsForm").size(), 1u);
}

TEST_F(ConsentTest, ResetForgetsTheOutcomeUntilTheNextUpdate) {
    auto manager = Manager({});
    auto update = manager->UpdateConsentInformationAsync();
    Await(update);
    // The same manager can start over after a reset: the next successful update makes its status
    // and ad answer valid again.
    manager->ResetConsentInformation();
    EXPECT_EQ(manager->Status(), ConsentStatus::Unknown);
    EXPECT_FALSE(manager->CanRequestAds());
    auto again = manager->UpdateConsentInformationAsync();
    EXPECT_EQ(Await(again), ConsentStatus::NotRequired);
    EXPECT_TRUE(manager->CanRequestAds());
}

TEST_F(ConsentTest, RequestParametersCarryTheSettings) {
    ConsentConfiguration configuration;
    configuration.Deserialize({{"testDeviceHashedIds", {"333422B3F7088CEC57E7E9C24342C760"}},
                               {"debugGeography", 1},
                               {"tagForUnderAgeOfConsent", true}});
    auto manager = Manager({}, configuration);
    auto update = manager->UpdateConsentInformationAsync();
    Await(update);
    // Compares the whole serialized text, so an added field or a changed value fails. Index 0 is
    // this manager's request and index 1 below the plain one's, as both share the library.
    EXPECT_EQ(library->Recorder().Calls("requestConsentInfoUpdate")[0].Arguments.dump(),
              "{\"tagForUnderAgeOfConsent\":true,\"debugSettings\":{\"debugGeography\":1,"
              "\"testDeviceHashedIds\":[\"333422B3F7088CEC57E7E9C24342C760\"]}}");
    auto plain = Manager({});
    auto plainUpdate = plain->UpdateConsentInformationAsync();
    Await(plainUpdate);
    EXPECT_EQ(library->Recorder().Calls("requestConsentInfoUpdate")[1].Arguments["debugSettings"], nullptr);
}

TEST_F(ConsentTest, TheShippedAssetRegistersAReadyManagerThatDoesNotLog) {
    auto asset = engine::assets::SettingsRegistry::Instance().Load("ConsentContextProcessorScriptable");
    auto processor = std::dynamic_pointer_cast<ConsentContextProcessorScriptable>(asset);
    // Must stop the test on failure: the cast gives null for an asset of another type, and
    // processor is dereferenced below.
    ASSERT_TRUE(processor && processor->consentSettings);
    qmodules::service_locator::ServiceLocatorContext context;
    // Has to be registered before PrefillContext, since ComposeImmediateSystems requires the
    // library from the context.
    context.Set<sdk::consent::IConsentSdk>(std::make_shared<ConsentSdk>());  // what the root registers
    processor->PrefillContext(context);
    auto manager = context.Get<ConsentManager>();  // an instance before composition
    ASSERT_TRUE(manager);
    auto update = manager->UpdateConsentInformationAsync();
    EXPECT_EQ(Await(update), ConsentStatus::NotRequired);
    // The fixture's observer is listening here too; nothing arrives because the factory passes on
    // IsLoggingEnabled(), which is false whatever the asset holds.
    EXPECT_TRUE(Logged().empty());
}
