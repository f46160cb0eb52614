/*
 * Stands between the game's ad events and the ad-mediation library, which answers on a thread of
 * its own. InitializeAsync sets the library up, starts it and waits; the Started callback comes
 * back through Marshal, registers the ad callbacks and completes the waiting task. From then on a
 * library callback is posted to the main thread, logged and raised as a state or revenue event.
 * Loads and shows go the other way, straight to the library, once an ad unit ID is found in the
 * configuration. The proxy has to be owned by a shared_ptr, because callbacks hold it weakly.
 */
#include "ads_proxy/api/MediationAdvertisementProxy.h"

#include <cctype>
#include <stdexcept>

#include "ads_proxy/api/MediationAdvertisementProxyFactory.h"

namespace qmodules::ads_proxy {

using ads_core::AdState;
using ads_core::AdType;
using engine::tasks::Task;
namespace lib = sdk::ad_mediation;

namespace {
// The ad type comes from the caller, who knows which event group raised the callback; the
// library's format text is copied along as it is.
ads_core::AdInfo ToAdInfo(AdType adType, const lib::AdInfo& ad) {
    return ads_core::AdInfo(adType, ad.AdFormat, ad.AdUnitIdentifier, ad.NetworkName, ad.NetworkPlacement,
                            ad.Placement, ad.Revenue, ad.RevenuePrecision);
}

// "Interstitial ad hidden: {0}", "Banner ad expanded: {0}"...
std::string StateMessage(AdType adType, AdState state) {
    std::string verb(ads_core::EnumName(state));
    // The cast to unsigned char is needed because std::tolower has undefined behaviour for a
    // negative char.
    for (char& c : verb) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The placeholder stays in the text for the logger to fill with the ad unit ID.
    return std::string(ads_core::EnumName(adType)) + " ad " + verb + ": {0}";
}
}  // namespace

// The logger is built from _configuration, the member, not from the parameter, which has been
// moved from. Members are initialised in declaration order, so _configuration must stay declared
// ahead of _logger.
MediationAdvertisementProxy::MediationAdvertisementProxy(
    MediationConfiguration configuration,
    std::shared_ptr<installation_token::InstallationTokenProvider> installationTokenProvider,
    std::shared_ptr<lib::IMediationSdk> library)
    : _configuration(std::move(configuration)),
      _installationTokenProvider(std::move(installationTokenProvider)),
      _logger(
          value_logger::Logger::GetLogger<MediationAdvertisementProxy>(_configuration.IsLoggingEnabled())),
      _library(std::move(library)) {
    // Both checks read the members, since the parameters were emptied by the moves above.
    if (!_installationTokenProvider)
        throw std::invalid_argument("MediationAdvertisementProxy needs an installation token provider");
    if (!_library) throw std::invalid_argument("MediationAdvertisementProxy needs the ad-mediation library");
}

MediationAdvertisementProxy::~MediationAdvertisementProxy() = default;

// Wraps a main-thread handler as a callback for the library's thread: the call is posted to the main
// thread and dropped when the proxy has gone by then.
template <class... Args, class F>
std::function<void(Args...)> MediationAdvertisementProxy::Marshal(F handler) {
    // The weak pointer keeps the library's handler list from owning the proxy. The dispatcher is
    // copied at this moment, so it must be bound before Marshal is called; a later change to
    // _dispatcher does not reach callbacks already made.
    return [dispatcher = _dispatcher, weak = weak_from_this(), handler = std::move(handler)](Args... args) {
        // The arguments are captured by value because the posted call runs after the library's
        // callback has returned, when references into it could dangle.
        dispatcher.Post([weak, handler, args...] {
            // The locked pointer also keeps the proxy alive until the handler has finished, even
            // if the handler causes the last outside reference to be dropped.
            if (auto self = weak.lock()) handler(*self, args...);
        });
    };
}

// ---- Start ----------------------------------------------------------------------------------------

Task<bool> MediationAdvertisementProxy::InitializeAsync(bool hasUserConsent) {
    // Without a shared owner, Marshal would capture an expired weak pointer, the Started answer
    // would be dropped and the task would never complete.
    if (weak_from_this().expired())
        throw std::logic_error("MediationAdvertisementProxy must be held in a std::shared_ptr");
    // After a successful start a further call only passes the new consent value on; the library is
    // not started again.
    if (_started) {
        _logger.LogWarning("Ad mediation SDK is already initialized");
        _library->SetHasUserConsent(hasUserConsent);
        co_return true;
    }
    // A completed source here means that the earlier attempt failed, so the call falls through and
    // makes a new attempt.
    if (_initializationTcs && !_initializationTcs->IsCompleted()) {
        // The local copy keeps this attempt's source alive across the wait, even if a later
        // attempt replaces the member.
        auto pending = _initializationTcs;  // a second caller waits for the same start
        bool result = co_await pending->GetTask();
        co_return result;
    }
    auto tcs = std::make_shared<engine::tasks::CompletionSource<bool>>();
    // Stored before the library is started, so that OnSdkInitialized finds the source and a second
    // caller finds the pending attempt.
    _initializationTcs = tcs;
    try {
        // This has to come before the Marshal call below, which copies the dispatcher. Once bound,
        // it is kept for later attempts.
        if (!_dispatcher.IsBound()) _dispatcher = engine::tasks::MainThreadDispatcher::Current();
        if (!_dispatcher.IsBound()) throw std::logic_error("No frame-loop scheduler is running");
        _logger.LogInfo("Initializing Ad mediation SDK");
        // The token is read inside the try block: if the provider throws, the error ends up in the
        // task and Start is never reached. User ID, logging and consent are all set before Start.
        _library->SetUserId(_installationTokenProvider->GetToken().Token());
        _library->SetVerboseLogging(_configuration.SDKVerboseLogging());
        _library->SetHasUserConsent(hasUserConsent);
        // The flag outlives a failed attempt. Without it a retry would add a second handler, and
        // one Started report would run OnSdkInitialized twice.
        if (!_startHandlerAdded) {
            _library->Started.Add(Marshal<lib::SdkConfiguration>(
                [](MediationAdvertisementProxy& self, const lib::SdkConfiguration& c) {
                    self.OnSdkInitialized(c);
                }));
            _startHandlerAdded = true;
        }
        // The outcome arrives later through Started, not as a result of this call.
        _library->Start();
    } catch (...) {
        // Completing the source with the error also clears the way for another attempt, as the
        // pending check above looks at IsCompleted.
        tcs->TrySetException(std::current_exception());
    }
    bool result = co_await tcs->GetTask();
    co_return result;
}

// Runs on the main thread. On success the callbacks are registered and _started is set before the
// task completes, so a waiter that loads an ad as soon as it resumes gets its events. On failure
// _started stays false and InitializeAsync can be called again.
void MediationAdvertisementProxy::OnSdkInitialized(const lib::SdkConfiguration& configuration) {
    bool succeeded = configuration.IsSuccessfullyInitialized;
    if (succeeded) {
        _logger.LogInfo("SDK initialized successfully with configuration: {0}", configuration.ToString());
        RegisterCallbacks();
        _started = true;
    } else {
        _logger.LogError("Ad mediation SDK initialization failed");
    }
    // If the library reports its start twice, the second report finds the source already
    // completed, and the Try form leaves the first result standing.
    if (_initializationTcs) _initializationTcs->TrySetResult(succeeded);
}

void MediationAdvertisementProxy::RegisterCallbacks() {
    // Once per proxy: a second registration would raise every event, and count every revenue, twice.
    if (_callbacksRegistered) return;
    _callbacksRegistered = true;
    using Self = MediationAdvertisementProxy;
    // These factories use the captured this only while registering, to reach Marshal. The
    // callbacks they return hold the type and state by value and get the proxy as self, so none of
    // them keeps a raw pointer to it.
    auto state = [this](AdType type, AdState st) {
        return Marshal<std::string, lib::AdInfo>(
            [type, st](Self& self, const std::string& id, const lib::AdInfo& ad) {
                self.OnAdState(type, st, id, ad);
            });
    };
    auto loadFailed = [this](AdType type) {
        return Marshal<std::string, lib::ErrorInfo>(
            [type](Self& self, const std::string& id, const lib::ErrorInfo& e) {
                self.OnLoadFailed(type, id, e);
            });
    };
    auto displayFailed = [this](AdType type) {
        return Marshal<std::string, lib::ErrorInfo, lib::AdInfo>(
            [type](Self& self, const std::string& id, const lib::ErrorInfo& e, const lib::AdInfo& ad) {
                self.OnDisplayFailed(type, id, e, ad);
            });
    };
    auto revenue = [this](AdType type) {
        return Marshal<std::string, lib::AdInfo>(
            [type](Self& self, const std::string& id, const lib::AdInfo& ad) {
                self.OnRevenuePaid(type, id, ad);
            });
    };

    // The events both full-screen formats raise.
    auto fullScreen = [&](auto& events, AdType type) {
        // The same steps serve both formats; only the type passed in differs, and it later selects
        // the event that is raised.
        events.Loaded.Add(state(type, AdState::Loaded));
        events.LoadFailed.Add(loadFailed(type));
        events.Displayed.Add(state(type, AdState::Displayed));
        events.Clicked.Add(state(type, AdState::Clicked));
        events.Hidden.Add(state(type, AdState::Hidden));
        events.DisplayFailed.Add(displayFailed(type));
        events.RevenuePaid.Add(revenue(type));
    };
    fullScreen(_library->Interstitial, AdType::Interstitial);
    fullScreen(_library->Rewarded, AdType::Rewarded);
    _library->Rewarded.RewardReceived.Add(Marshal<std::string, lib::Reward, lib::AdInfo>(
        [](Self& self, const std::string& id, const lib::Reward& r, const lib::AdInfo& ad) {
            self.OnRewardReceived(id, r, ad);
        }));

    // Banners get no handler for loading, display or hiding, so their state event reports only
    // clicks, expansions and collapses.
    auto& banner = _library->Banner;
    banner.Clicked.Add(state(AdType::Banner, AdState::Clicked));
    banner.Expanded.Add(state(AdType::Banner, AdState::Expanded));
    banner.Collapsed.Add(state(AdType::Banner, AdState::Collapsed));
    banner.RevenuePaid.Add(revenue(AdType::Banner));
}

// ---- Callbacks, on the main thread ----------------------------------------------------------------

ads_core::AdStateChangedEvent& MediationAdvertisementProxy::StateEvent(AdType adType) {
    // A value outside the enumeration ends at the interstitial event, because the function must
    // return a reference on every path.
    switch (adType) {
        case AdType::Rewarded:
            return _onRewardedAdStateChanged;
        case AdType::Banner:
            return _onBannerAdStateChanged;
        case AdType::Interstitial:
            break;
    }
    return _onInterstitialAdStateChanged;
}

void MediationAdvertisementProxy::OnAdState(AdType adType, AdState state, const std::string& adUnitId,
                                            const lib::AdInfo& ad) {
    // Loaded is the one state that is not logged here; the event below is still raised for it.
    if (state != AdState::Loaded) _logger.LogInfo(StateMessage(adType, state), adUnitId);
    auto& event = StateEvent(adType);
    // The arguments are built only when somebody listens.
    if (!event.Empty()) event.Invoke(ads_core::AdStateChangedEventArgs(state, ToAdInfo(adType, ad)));
}

void MediationAdvertisementProxy::OnLoadFailed(AdType adType, const std::string& adUnitId,
                                               const lib::ErrorInfo& error) {
    _logger.LogWarning(std::string(ads_core::EnumName(adType)) + " ad load failed: {0}, Error: {1}", adUnitId,
                       error.Message);
    auto& event = StateEvent(adType);
    if (event.Empty()) return;
    // A failed load carries no ad record.
    event.Invoke(ads_core::AdStateChangedEventArgs(
        AdState::LoadFailed, ads_core::AdInfo(adType, "Ad mediation", "", "", "", "", 0, ""), error.Message));
}

void MediationAdvertisementProxy::OnDisplayFailed(AdType adType, const std::string& adUnitId,
                                                  const lib::ErrorInfo& error, const lib::AdInfo& ad) {
    // Unlike a failed load, a failed display comes with an ad record, which is passed on together
    // with the error text.
    _logger.LogWarning(std::string(ads_core::EnumName(adType)) + " ad display failed: {0}, Error: {1}",
                       adUnitId, error.Message);
    auto& event = StateEvent(adType);
    if (!event.Empty())
        event.Invoke(
            ads_core::AdStateChangedEventArgs(AdState::DisplayFailed, ToAdInfo(adType, ad), error.Message));
}

void MediationAdvertisementProxy::OnRevenuePaid(AdType adType, const std::string& adUnitId,
                                                const lib::AdInfo& ad) {
    _logger.LogInfo(std::string(ads_core::EnumName(adType)) + " ad revenue paid: {0}, Revenue: {1}", adUnitId,
                    ad.Revenue);
    // Revenue of all ad types goes through this single event; listeners tell them apart by the
    // type inside the ad info.
    if (!_onAdRevenue.Empty()) _onAdRevenue.Invoke(ads_core::AdRevenueEventArgs(ToAdInfo(adType, ad)));
}

void MediationAdvertisementProxy::OnRewardReceived(const std::string& adUnitId, const lib::Reward& reward,
                                                   const lib::AdInfo& ad) {
    // The amount and label go to the log only. The event tells listeners that a reward was earned
    // and for which ad, not how much it was.
    _logger.LogInfo("Rewarded ad received reward: {0}, Amount: {1}, Label: {2}", adUnitId, reward.Amount,
                    reward.Label);
    if (!_onRewardedAdStateChanged.Empty())
        _onRewardedAdStateChanged.Invoke(
            ads_core::AdStateChangedEventArgs(AdState::Rewarded, ToAdInfo(AdType::Rewarded, ad)));
}

// ---- Loads and shows ------------------------------------------------------------------------------

void MediationAdvertisementProxy::LoadAd(AdType adType) {
    // No started check is made: after a failed start the request still goes to the library, but no
    // ad callback is registered to report the answer.
    const std::string adUnitId = _configuration.GetAdUnitId(adType);
    if (adUnitId.empty()) {
        _logger.LogWarning("Ad unit ID is not configured for ad type: {0}", adType);
        return;
    }
    switch (adType) {
        case AdType::Interstitial:
            _library->LoadInterstitial(adUnitId);
            break;
        case AdType::Rewarded:
            _library->LoadRewardedAd(adUnitId);
            break;
        case AdType::Banner:
            _logger.LogWarning("Banners are not directly loaded. Call ShowBannerAd instead.");
            break;
    }
}

bool MediationAdvertisementProxy::IsAdReady(AdType adType) {
    const std::string adUnitId = _configuration.GetAdUnitId(adType);
    if (adUnitId.empty()) {
        _logger.LogWarning("Ad unit ID is not configured for ad type: {0}", adType);
        return false;
    }
    switch (adType) {
        case AdType::Interstitial:
            return _library->IsInterstitialReady(adUnitId);
        case AdType::Rewarded:
            return _library->IsRewardedAdReady(adUnitId);
        // A banner counts as ready as soon as it has an ad unit ID, since ShowBannerAd creates it
        // on demand.
        case AdType::Banner:
            return true;
    }
    // Reached only by a value outside the three types that still has an ad unit ID.
    return false;
}

void MediationAdvertisementProxy::ShowInterstitialAd(const std::string& placement) {
    ShowFullscreen(AdType::Interstitial, placement);
}

void MediationAdvertisementProxy::ShowRewardedAd(const std::string& placement) {
    ShowFullscreen(AdType::Rewarded, placement);
}

// "Interstitial ad unit ID is not configured", "Showing rewarded ad with placement: {0}"...
void MediationAdvertisementProxy::ShowFullscreen(AdType adType, const std::string& placement) {
    // Whatever is not Rewarded is treated as an interstitial below, so callers should pass one of
    // these two types only.
    const bool rewarded = adType == AdType::Rewarded;
    const std::string name(ads_core::EnumName(adType));
    const std::string adUnitId = _configuration.GetAdUnitId(adType);
    if (adUnitId.empty()) {
        _logger.LogWarning(name + " ad unit ID is not configured");
        return;
    }
    // Readiness is asked of the library at the moment of showing. When the ad is not ready, only a
    // warning is logged: no event is raised, so a caller cannot wait for one.
    if (!(rewarded ? _library->IsRewardedAdReady(adUnitId) : _library->IsInterstitialReady(adUnitId))) {
        _logger.LogWarning(name + " ad is not ready");
        return;
    }
    _logger.LogInfo(
        rewarded ? "Showing rewarded ad with placement: {0}" : "Showing interstitial ad with placement: {0}",
        placement);
    if (rewarded) {
        _library->ShowRewardedAd(adUnitId, placement, "");
    } else {
        _library->ShowInterstitial(adUnitId, placement, "");
    }
}

// ---- Banner ---------------------------------------------------------------------------------------

lib::BannerPosition MediationAdvertisementProxy::ConvertToMediationBannerPosition(
    ads_core::BannerPosition position) {
    const auto value = static_cast<std::int32_t>(position);
    // The cast below relies on both enumerations numbering their positions alike from 0 to 8.
    // Anything else, such as -1 or 9, becomes BottomCenter.
    if (value < 0 || value > 8) return lib::BannerPosition::BottomCenter;
    return static_cast<lib::BannerPosition>(value);
}

void MediationAdvertisementProxy::ShowBannerAd(ads_core::BannerPosition position) {
    const std::string& adUnitId = _configuration.BannerAdUnitId();
    if (adUnitId.empty()) {
        _logger.LogWarning("Banner ad unit ID is not configured");
        return;
    }
    _logger.LogInfo("Showing banner ad at position: {0}", static_cast<std::int32_t>(position));
    // The converted value is the one compared and stored, so asking for position 9 while the
    // banner sits at BottomCenter does not rebuild it.
    const lib::BannerPosition converted = ConvertToMediationBannerPosition(position);
    // One banner: kept where it is, or replaced when it must move.
    if (!_bannerCreated || converted != _bannerPosition) {
        // The old banner goes first because the new one uses the same ad unit ID. Three shows at
        // TopCenter make one create and three shows; a fourth at BottomRight destroys, creates and
        // shows.
        if (_bannerCreated) _library->DestroyBanner(adUnitId);
        _library->CreateBanner(adUnitId, converted);
        _bannerCreated = true;
        _bannerPosition = converted;
    }
    // Called every time, also for a banner that was kept, since HideBanner may have hidden it.
    _library->ShowBanner(adUnitId);
}

void MediationAdvertisementProxy::HideBanner() {
    const std::string& adUnitId = _configuration.BannerAdUnitId();
    if (adUnitId.empty()) {
        _logger.LogWarning("Banner ad unit ID is not configured");
        return;
    }
    _logger.LogInfo("Hiding banner ad");
    // _bannerCreated and _bannerPosition stay untouched, so the next show at the same position
    // reuses the hidden banner.
    _library->HideBanner(adUnitId);
}

// ---- Factory --------------------------------------------------------------------------------------

std::shared_ptr<MediationAdvertisementProxy> MediationAdvertisementProxyFactory::Create(
    const MediationConfiguration& configuration,
    std::shared_ptr<installation_token::InstallationTokenProvider> installationTokenProvider,
    std::shared_ptr<lib::IMediationSdk> library) {
    // The shared_ptr is a requirement, not a convenience: InitializeAsync refuses a proxy that has
    // no shared owner.
    return std::make_shared<MediationAdvertisementProxy>(configuration, std::move(installationTokenProvider),
                                                         std::move(library));
}

}  // namespace qmodules::ads_proxy
