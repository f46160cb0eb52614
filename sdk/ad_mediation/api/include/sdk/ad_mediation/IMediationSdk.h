#pragma once
// The ad-mediation service's client library, as the ad-mediation proxy calls it: the user id, the
// verbose-logging and has-user-consent flags, a start reported through the started event; the
// interstitial, rewarded and banner callback events; loads, readiness checks and shows of the two
// full-screen formats by ad unit id; and a banner created at a position, shown, hidden and
// destroyed.
//
// A binding implements the calls over the real library and raises the callback events (which this
// base holds) from the library's callbacks, on any thread. It is registered in the service context
// at composition. Calls are made on the main thread; handlers are never removed.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sdk/ad_mediation/MediationRecords.h"

namespace sdk::ad_mediation {

// Handlers added from any thread, called over a snapshot on the library's thread.
template <class... Args>
class CallbackList {
  public:
    using Handler = std::function<void(Args...)>;
    void Add(Handler handler) {
        std::lock_guard lock(_mutex);
        _handlers.push_back(std::make_shared<Handler>(std::move(handler)));
    }
    void Invoke(const Args&... args) const {
        std::vector<std::shared_ptr<Handler>> snapshot;
        {
            std::lock_guard lock(_mutex);
            snapshot = _handlers;
        }
        for (const auto& h : snapshot) (*h)(args...);
    }
    std::size_t Count() const {
        std::lock_guard lock(_mutex);
        return _handlers.size();
    }

  private:
    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<Handler>> _handlers;
};

using AdCallbacks = CallbackList<std::string, AdInfo>;  // ad unit id, ad
using LoadFailedCallbacks = CallbackList<std::string, ErrorInfo>;
using DisplayFailedCallbacks = CallbackList<std::string, ErrorInfo, AdInfo>;
using RewardCallbacks = CallbackList<std::string, Reward, AdInfo>;

struct InterstitialCallbacks {
    AdCallbacks Loaded;
    LoadFailedCallbacks LoadFailed;
    AdCallbacks Displayed;
    AdCallbacks Clicked;
    AdCallbacks Hidden;
    DisplayFailedCallbacks DisplayFailed;
    AdCallbacks RevenuePaid;
};
struct RewardedCallbacks : InterstitialCallbacks {
    RewardCallbacks RewardReceived;
};
struct BannerCallbacks {
    AdCallbacks Clicked;
    AdCallbacks Expanded;
    AdCallbacks Collapsed;
    AdCallbacks RevenuePaid;
};

class IMediationSdk {
  public:
    virtual ~IMediationSdk() = default;

    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetVerboseLogging(bool enabled) = 0;
    virtual void SetHasUserConsent(bool hasUserConsent) = 0;
    // Answered once through Started.
    virtual void Start() = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) = 0;
    virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                                  const std::string& customData) = 0;
    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                                const std::string& customData) = 0;

    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
    virtual void DestroyBanner(const std::string& adUnitId) = 0;

    CallbackList<SdkConfiguration> Started;
    InterstitialCallbacks Interstitial;
    RewardedCallbacks Rewarded;
    BannerCallbacks Banner;
};

}  // namespace sdk::ad_mediation
