/*
 * Stands in for an ad network in tests and works in two separate directions. What the service
 * calls is written to calls, and for loads also to loadTimes. What the test wants to happen goes
 * through ready, Raise and RaiseRevenue. Nothing links the two: a load neither makes an ad ready
 * nor raises Loaded, and a show stays open until the test raises a state that ends it.
 */
#pragma once
// A proxy whose ads are as ready as the test says, which notes every call (with the real time of
// the frame loop for loads) and raises whatever states and revenue the test asks for.
#include <map>
#include <string>
#include <vector>

#include "ads_core/api/AbstractAdvertisementProxy.h"
#include "engine/tasks/Scheduler.h"

namespace qmodules::ads_core::testing {

class FakeAdvertisementProxy final : public AbstractAdvertisementProxy {
  public:
    AdStateChangedEvent& OnInterstitialAdStateChanged() override { return interstitial; }
    AdStateChangedEvent& OnRewardedAdStateChanged() override { return rewarded; }
    AdStateChangedEvent& OnBannerAdStateChanged() override { return banner; }
    AdRevenueEvent& OnAdRevenue() override { return revenue; }

    void LoadAd(AdType adType) override {
        calls.push_back("load " + std::string(EnumName(adType)));
        auto* scheduler = engine::tasks::Scheduler::Current();
        // Without a current scheduler the time is 0.0, but the entry is still added because Loads
        // counts entries.
        loadTimes[adType].push_back(scheduler ? scheduler->RealTime() : 0.0);
    }
    // A type the test never set is inserted as false, so ads start out not ready. Queries are not
    // noted in calls.
    bool IsAdReady(AdType adType) override { return ready[adType]; }
    void ShowInterstitialAd(const std::string& placement) override {
        calls.push_back("show Interstitial " + placement);
    }
    void ShowRewardedAd(const std::string& placement) override {
        calls.push_back("show Rewarded " + placement);
    }
    void ShowBannerAd(BannerPosition position) override {
        // The position is noted as its number: BottomRight gives "show Banner 8".
        calls.push_back("show Banner " + std::to_string(static_cast<int>(position)));
    }
    void HideBanner() override { calls.push_back("hide Banner"); }

    static AdInfo Info(AdType type, std::string placement = "menu", double revenueAmount = 0.25) {
        return AdInfo(type, "fmt", "unit-" + std::string(EnumName(type)), "Network", "net-placement",
                      std::move(placement), revenueAmount, "exact");
    }
    // Any type other than Interstitial and Rewarded goes to the banner event.
    void Raise(AdType type, AdState state, std::string errorMessage = {}) {
        AdStateChangedEventArgs args(state, Info(type), std::move(errorMessage));
        (type == AdType::Interstitial ? interstitial
         : type == AdType::Rewarded   ? rewarded
                                      : banner)
            .Invoke(args);
    }
    void RaiseRevenue(AdType type, double amount) {
        revenue.Invoke(AdRevenueEventArgs(Info(type, "menu", amount)));
    }

    // Uses find because operator[] would insert and cannot be used in a const method.
    int Loads(AdType type) const {
        auto it = loadTimes.find(type);
        return it == loadTimes.end() ? 0 : static_cast<int>(it->second.size());
    }

    AdStateChangedEvent interstitial, rewarded, banner;
    AdRevenueEvent revenue;
    std::map<AdType, bool> ready;
    std::vector<std::string> calls;
    std::map<AdType, std::vector<double>> loadTimes;
};

}  // namespace qmodules::ads_core::testing
