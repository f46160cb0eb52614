// The seam where an outside library binds: the game composes its modules over the libraries'
// interfaces, the composition chose the local stand-ins, and any other implementation of an
// interface takes a stand-in's place without a module knowing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "RunFlow.h"
#include "attribution_proxy/api/AttributionProxy.h"
#include "engine/log/DebugLog.h"
#include "installation_token/api/InstallationTokenProvider.h"
#include "sdk/product_analytics/IProductAnalyticsClient.h"

using apptest::GameHarness;
using apptest::InMenu;
using Names = std::vector<std::string>;

namespace {

// What a real binding of the attribution library implements, and no more: it notes what it is
// given and reports an attribution when told to, on the calling thread.
class MinimalAttribution final : public sdk::attribution::IAttributionSdk {
  public:
    void InitSdk(const sdk::attribution::AttributionConfig& config) override {
        calls.push_back("InitSdk " + config.AppToken() + " " + config.ExternalDeviceId());
        _callback = config.Callback();
    }
    void Report() {
        sdk::attribution::AttributionRecord record;
        record.network = "Minimal";
        if (_callback) _callback(record);
    }
    void TrackEvent(const sdk::attribution::AttributionEvent& event) override {
        calls.push_back("TrackEvent " + event.EventToken());
    }
    void SetPushToken(const std::string&) override { calls.push_back("SetPushToken"); }
    void AddComponentTo(engine::SceneObject& object) override {
        calls.push_back("AddComponentTo " + object.Name());
    }

    Names calls;

  private:
    sdk::attribution::AttributionConfig::AttributionCallback _callback;
};

}  // namespace

TEST(ServiceSeam, Hello) {
    // The shipped composition: each library in the context under its interface is the stand-in the
    // one chooser made, and the analytics clients are the libraries' default clients.
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    auto& standIns = h.StandIns();
    EXPECT_EQ(h.Service<sdk::attribution::IAttributionSdk>().get(), &standIns.Attribution());
    EXPECT_EQ(h.Service<sdk::consent::IConsentSdk>().get(), &standIns.Consent());
    EXPECT_EQ(h.Service<sdk::ad_mediation::IMediationSdk>().get(), &standIns.AdMediation());
    EXPECT_EQ(h.Service<sdk::ad_quality::IAdQualitySdk>().get(), &standIns.AdQuality());
    EXPECT_EQ(sdk::product_analytics::GetDefaultClient().get(), &standIns.ProductAnalytics());
    EXPECT_EQ(sdk::app_analytics::GetDefaultClient().get(), &standIns.AppAnalytics());
    EXPECT_EQ(standIns.Attribution().Recorder().Calls("initSdk").size(), 1u);
}

TEST(ServiceSeam, AnotherImplementationOfAnInterfaceTakesTheStandInsPlace) {
    GameHarness h;
    auto minimal = std::make_shared<MinimalAttribution>();
    h.Libraries().attribution = minimal;
    h.Start();
    ASSERT_TRUE(h.RunUntil([&] { return InMenu(h); }));
    h.RunFrames(2);  // the user properties start after the menu opens

    const std::string token =
        h.Service<qmodules::installation_token::InstallationTokenProvider>()->GetToken().Token();
    ASSERT_GE(minimal->calls.size(), 2u);
    EXPECT_EQ(minimal->calls[0], "AddComponentTo Attribution");
    EXPECT_EQ(minimal->calls[1].rfind("InitSdk ", 0), 0u);
    EXPECT_NE(minimal->calls[1].find(" " + token), std::string::npos) << "the token as the device id";
    EXPECT_TRUE(h.StandIns().Attribution().Recorder().Calls().empty()) << "the stand-in is not used";

    // The binding's report travels the game's own wiring: the Common tracker dates it.
    minimal->Report();
    h.RunFrames(1);
    bool dated = false;
    for (const auto& call : h.StandIns().ProductAnalytics().Recorder().Calls("setUserProperty"))
        dated = dated || call.Arguments["key"] == "install_parameters_updated";
    EXPECT_TRUE(dated);
}

TEST(ServiceSeam, ALibraryLeftOutStopsTheCompositionNamingIt) {
    engine::log::ScopedLogCapture log;
    GameHarness h;
    h.Libraries().consent = nullptr;
    h.Start();
    h.RunFrames(3);
    EXPECT_TRUE(
        log.Contains(engine::log::LogType::Exception,
                     "ConsentManager needs the consent library, which is not registered in the context"));
    EXPECT_FALSE(InMenu(h));
}
