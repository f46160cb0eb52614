/*
 * Runs ConsentAnalytics between a real consent manager, driven by a scripted consent library, and
 * a real analytics service whose proxy records what arrives. The fixture finishes the service's
 * composition first, so events reach the proxy instead of waiting in the deferred queue. Tests
 * then trigger consent updates, or call the handler directly, and compare the recorded events in
 * order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "ShippedComposition.h"
#include "analytics_core/api/AnalyticsServiceFactory.h"
#include "analytics_core/testing/AnalyticsTestRig.h"
#include "analytics_session_consent/api/ConsentAnalytics.h"
#include "analytics_session_consent/contextprocessor/ConsentAnalyticsContextProcessorScriptable.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/core/NullReference.h"
#include "sdk/consent/ConsentSdk.h"
#include "service_locator/api/ServiceLocatorContext.h"

using namespace qmodules::analytics_session_consent;
using qmodules::analytics_core::ConsumerType;
using qmodules::consent::ConsentManager;
using qmodules::consent::ConsentStatus;
using Names = std::vector<std::string>;

namespace {

class ConsentAnalyticsTest : public ::testing::Test {
  protected:
    // The members are initialized before this body runs, so the proxy and the main thread's id are
    // ready when the callback is installed.
    ConsentAnalyticsTest() {
        service = qmodules::analytics_core::AnalyticsServiceFactory::Create(rig.flowTracker, rig.store, {});
        service->Initialize();
        auto composition = service->CompleteCompositionAsync({product});
        rig.Await(composition);
        product->onTrack = [this](const qmodules::analytics_core::ProxyAnalyticsEventData&) {
            // Once false it stays false, so a single event on another thread is enough to fail the
            // later check.
            onMain = onMain && std::this_thread::get_id() == main;
        };
    }

    // Declared first and so destroyed last, after the service that was created from its tracker
    // and store.
    analyticstest::StoreRig rig;
    std::shared_ptr<qmodules::analytics_core::AnalyticsService> service;
    std::shared_ptr<analyticstest::RecordingProxy> product =
        std::make_shared<analyticstest::RecordingProxy>(ConsumerType::ProductAnalytics);
    std::shared_ptr<sdk::consent::ConsentSdk> library = std::make_shared<sdk::consent::ConsentSdk>();
    std::shared_ptr<ConsentManager> manager = qmodules::consent::ConsentManagerFactory::Create({}, library);
    std::thread::id main = std::this_thread::get_id();
    bool onMain = true;

    // Builds the object through the shipped asset and the given context, where the other tests use
    // the factory directly.
    static std::shared_ptr<ConsentAnalytics> Compose(
        qmodules::service_locator::ServiceLocatorContext& context) {
        return sessionconsenttest::ComposeShipped<ConsentAnalyticsContextProcessorScriptable,
                                                  ConsentAnalytics>(
            "ConsentAnalyticsContextProcessorScriptable", context);
    }
};

}  // namespace

TEST_F(ConsentAnalyticsTest, Hello) {
    auto analytics = ConsentAnalyticsFactory::Create(manager, service, true);
    analytics->Initialize();
    // No script is set here, and the library's default outcome is reported as NotRequired.
    auto update = manager->UpdateConsentInformationAsync();
    rig.Await(update);
    EXPECT_EQ(product->received, (Names{"ADSCONSENT_POPUP_RESULT(result=NotRequired)"}));
}

TEST_F(ConsentAnalyticsTest, OutcomesFromTheLibrarysThreadReachTheServiceOnTheMainThread) {
    auto analytics = ConsentAnalyticsFactory::Create(manager, service, false);
    analytics->Initialize();
    sdk::consent::ConsentScript script;
    // This library status surfaces as Obtained in the expected events.
    script.statusAfterUpdate = 2;
    script.formAvailable = true;
    script.callbackDelay = std::chrono::milliseconds(1);
    library->SetScript(script);
    auto first = manager->UpdateConsentInformationAsync();
    // Started while the first update is still pending. Each call has to yield its own event, so
    // two are expected.
    auto second = manager->UpdateConsentInformationAsync();
    rig.Await(first);
    rig.Await(second);
    EXPECT_EQ(product->received, (Names{"ADSCONSENT_POPUP_RESULT(result=Obtained)",
                                        "ADSCONSENT_POPUP_RESULT(result=Obtained)"}));
    // Means something only together with the check above, which proves that the callback ran at
    // all.
    EXPECT_TRUE(onMain);
}

TEST_F(ConsentAnalyticsTest, ReportsOnlyWhileAttached) {
    analyticstest::LogCapture log;
    // Logging is on, so the missing "disposed" message below shows that Dispose returned early and
    // not that logging was off.
    auto analytics = ConsentAnalyticsFactory::Create(manager, service, true);
    analytics->Dispose();  // not attached: does nothing
    EXPECT_FALSE(log.Has("ConsentAnalytics disposed"));
    // An update finished before Initialize is not reported, neither now nor after attaching: the
    // final list holds just the two direct calls.
    auto before = manager->UpdateConsentInformationAsync();
    rig.Await(before);
    EXPECT_TRUE(product->received.empty());
    analytics->Initialize();
    analytics->OnConsentStatusChanged(static_cast<ConsentStatus>(42));  // outside the enumeration
    analytics->OnConsentStatusChanged(ConsentStatus::Required);
    analytics->Dispose();
    EXPECT_FALSE(analytics->IsInitialized());
    EXPECT_TRUE(log.Has("INFO ConsentAnalytics: ConsentAnalytics disposed"));
    // This update completes after Dispose, so it must add nothing to the list.
    auto after = manager->UpdateConsentInformationAsync();
    rig.Await(after);
    EXPECT_EQ(product->received,
              (Names{"ADSCONSENT_POPUP_RESULT(result=42)", "ADSCONSENT_POPUP_RESULT(result=Required)"}));
}

TEST_F(ConsentAnalyticsTest, TheShippedAssetBuildsItOverTheContextsManagerAndService) {
    qmodules::service_locator::ServiceLocatorContext context;
    context.Set(manager);
    context.Set(service);
    auto analytics = Compose(context);
    ASSERT_TRUE(analytics);
    EXPECT_FALSE(analytics->IsInitialized());  // nothing attaches it
}

// A service missing from the context is handed over as null; it fails where it is first used.
TEST_F(ConsentAnalyticsTest, AMissingServiceIsNullUntilItIsFirstUsed) {
    using ::testing::StrEq;
    using ::testing::ThrowsMessage;
    // Left empty, so the asset finds neither service yet must still build the object.
    qmodules::service_locator::ServiceLocatorContext context;
    auto withNeither = Compose(context);
    ASSERT_TRUE(withNeither);
    withNeither->Dispose();  // not attached: nothing to use
    EXPECT_THAT([&] { withNeither->Initialize(); },
                ThrowsMessage<engine::NullReferenceError>(StrEq("ConsentManager is null")));
    // The exception leaves Initialize before the flag is set, so the object does not count as
    // attached.
    EXPECT_FALSE(withNeither->IsInitialized());

    auto withoutService = ConsentAnalyticsFactory::Create(manager, nullptr, false);
    // Attaching needs only the manager, so the null analytics service goes unnoticed until a
    // status arrives.
    withoutService->Initialize();
    EXPECT_TRUE(withoutService->IsInitialized());
    // Calls the handler directly, so that the exception comes straight to the test and not by way
    // of the manager's event.
    EXPECT_THAT([&] { withoutService->OnConsentStatusChanged(ConsentStatus::Obtained); },
                ThrowsMessage<engine::NullReferenceError>(StrEq("AnalyticsService is null")));
}
