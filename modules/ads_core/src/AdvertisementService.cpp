/*
 * Runs each fullscreen ad type through a cycle of load, show and reload, driven by callers and by
 * the proxy's events. Both types share the same methods, which reach the type's own fields through
 * Slot. A show puts a ShowState in its slot and waits on it; the event handler completes it
 * through EndShow and loads the next ad. A failed load raises the attempt count, which sets the
 * delay of a cancellable retry. Dispose ends the cycle for good.
 */
#include "ads_core/api/AdvertisementService.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/MainThread.h"
#include "engine/tasks/Awaiters.h"

namespace qmodules::ads_core {

using engine::tasks::CancellationToken;
using engine::tasks::CancellationTokenSource;
using engine::tasks::Task;

namespace {
const char* ShowName(AdType type) {
    return type == AdType::Interstitial ? "Interstitial" : "Rewarded";
}
}  // namespace

// The logger reads the parameter and not _configuration, because _logger is declared first and so
// is initialized before it.
AdvertisementService::AdvertisementService(AdvertisementConfiguration configuration)
    : _logger(value_logger::Logger::GetLogger<AdvertisementService>(configuration.IsLoggingEnabled())),
      _configuration(configuration),
      _cts(std::make_shared<CancellationTokenSource>()) {}

AdvertisementService::~AdvertisementService() {
    Dispose();
}

// Gathers one type's fields as references, so a write through the returned slot changes the
// service itself. Everything but Rewarded gets the interstitial fields, so banners must not be
// routed through here.
AdvertisementService::Fullscreen AdvertisementService::Slot(AdType adType) {
    if (adType == AdType::Rewarded)
        return {adType,          _rewardedAttemptCount, _isShowingRewarded,
                _rewardedResult, _rewardedShow,         _rewardedRetry};
    return {AdType::Interstitial, _interstitialAttemptCount, _isShowingInterstitial,
            _interstitialResult,  _interstitialShow,         _interstitialRetry};
}

// The proxy is null both before Initialize and after Dispose, so this one test covers both.
bool AdvertisementService::RequireProxy(const char* operation) const {
    if (_proxy) return true;
    _logger.LogWarning("{0} ignored: the advertisement service is not initialized", operation);
    return false;
}

// ---- Start and loads -----------------------------------------------------------------------------

void AdvertisementService::Initialize(std::shared_ptr<AbstractAdvertisementProxy> proxy) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!proxy) throw std::invalid_argument("AdvertisementService needs a proxy");
    // Dispose clears _proxy, so _disposed is tested too; without it a disposed service could be
    // started again.
    if (_disposed || _proxy) {
        _logger.LogWarning(_disposed ? "Advertisement service is disposed"
                                     : "Advertisement service is already initialized");
        return;
    }
    _proxy = std::move(proxy);
    // Handlers are attached before the first loads, so a proxy that answers inside LoadAd is
    // already heard. They capture this and must be removed before the service goes, which Dispose
    // does.
    _proxySubscriptions[0] = _proxy->OnInterstitialAdStateChanged().Add(
        [this](const AdStateChangedEventArgs& e) { OnFullscreenAdStateChanged(AdType::Interstitial, e); });
    _proxySubscriptions[1] = _proxy->OnRewardedAdStateChanged().Add(
        [this](const AdStateChangedEventArgs& e) { OnFullscreenAdStateChanged(AdType::Rewarded, e); });
    _proxySubscriptions[2] = _proxy->OnBannerAdStateChanged().Add(
        [this](const AdStateChangedEventArgs& e) { OnBannerStateChanged(e); });
    _proxySubscriptions[3] =
        _proxy->OnAdRevenue().Add([this](const AdRevenueEventArgs& e) { OnProxyAdRevenue(e); });

    // Reset before the load, so a failure raised inside it counts as attempt 1.
    _interstitialAttemptCount = 0;
    Load(AdType::Interstitial);
    _rewardedAttemptCount = 0;
    Load(AdType::Rewarded);
    _logger.LogInfo("Advertisement service initialized successfully");
}

void AdvertisementService::LoadInterstitialAd() {
    if (!RequireProxy("LoadInterstitialAd")) return;
    _interstitialAttemptCount = 0;
    Load(AdType::Interstitial);
}

void AdvertisementService::LoadRewardedAd() {
    if (!RequireProxy("LoadRewardedAd")) return;
    _rewardedAttemptCount = 0;
    Load(AdType::Rewarded);
}

// Needs a proxy, which the callers have checked, and leaves the attempt count to them.
void AdvertisementService::Load(AdType adType) {
    ENGINE_ASSERT_MAIN_THREAD();
    // This load supersedes a retry still waiting, so loads never stack up.
    CancelRetry(adType);
    _proxy->LoadAd(adType);
}

// ---- Shows ----------------------------------------------------------------------------------------

Task<AdResult> AdvertisementService::ShowInterstitialAd(std::string placement) {
    return ShowAsync(AdType::Interstitial, std::move(placement));
}

Task<AdResult> AdvertisementService::ShowRewardedAd(std::string placement) {
    return ShowAsync(AdType::Rewarded, std::move(placement));
}

Task<AdResult> AdvertisementService::ShowAsync(AdType adType, std::string placement) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!RequireProxy(adType == AdType::Interstitial ? "ShowInterstitialAd" : "ShowRewardedAd"))
        co_return AdResult(false);
    // The slot's references point into the service and are used only before the wait below.
    Fullscreen slot = Slot(adType);
    if (slot.isShowing) {
        _logger.LogWarning("{0} ad is already being shown. Ignoring this request.", ShowName(adType));
        co_return AdResult(false);
    }
    if (!_proxy->IsAdReady(adType)) {
        _logger.LogWarning("{0} ad is not ready", ShowName(adType));
        co_return AdResult(false);
    }
    // The show is set up before the proxy is called, so a Hidden or DisplayFailed raised inside
    // that call finds it and completes it.
    slot.isShowing = true;
    slot.result = AdResult(false);
    auto show = std::make_shared<ShowState>();
    slot.show = show;
    if (adType == AdType::Interstitial) {
        _proxy->ShowInterstitialAd(placement);
    } else {
        _proxy->ShowRewardedAd(placement);
    }
    // A named awaiter: g++ 12 destroys a temporary one holding captures twice.
    auto ended = engine::tasks::WaitUntil([show] { return show->done; });
    // After this wait only the local show is read, since the service may have been destroyed
    // meanwhile. The shared pointer keeps the outcome alive.
    co_await ended;
    co_return show->result;
}

// Empties the slot first, then copies the result before setting done, which is what the waiter
// polls. A slot with no show only has its flag cleared.
void AdvertisementService::EndShow(Fullscreen& slot) {
    slot.isShowing = false;
    if (auto show = std::exchange(slot.show, nullptr)) {
        show->result = slot.result;
        show->done = true;
    }
}

// The order matters: the proxy is asked only after RequireProxy has found one.
bool AdvertisementService::IsReady(AdType adType, const char* operation) {
    return RequireProxy(operation) && _proxy->IsAdReady(adType);
}

bool AdvertisementService::IsInterstitialAdReady() {
    return IsReady(AdType::Interstitial, "IsInterstitialAdReady");
}

bool AdvertisementService::IsRewardedAdReady() {
    return IsReady(AdType::Rewarded, "IsRewardedAdReady");
}

bool AdvertisementService::IsBannerAdReady() {
    return IsReady(AdType::Banner, "IsBannerAdReady");
}

// ---- The proxy's events ---------------------------------------------------------------------------

void AdvertisementService::OnFullscreenAdStateChanged(AdType adType,
                                                      const AdStateChangedEventArgs& eventArgs) {
    Fullscreen slot = Slot(adType);
    const AdState state = eventArgs.State();
    // A no-fill counts as a failed attempt like any other; the flag passed on only shortens its
    // delay. A Loaded state does not reset the count.
    if (state == AdState::LoadFailed || state == AdState::NoFill) {
        ++slot.attemptCount;
        HandleAdLoadFailure(adType, slot.attemptCount, state == AdState::NoFill);
    } else if ((state == AdState::Hidden || state == AdState::DisplayFailed) && slot.isShowing) {
        // A rewarded show keeps its result: successful only when Rewarded came during it.
        if (adType == AdType::Interstitial) slot.result = AdResult(state == AdState::Hidden);
        // The old show ends before the next load starts, so the type is free again when
        // subscribers hear of Hidden or DisplayFailed.
        EndShow(slot);
        slot.attemptCount = 0;
        Load(adType);
    } else if (state == AdState::Rewarded && adType == AdType::Rewarded && slot.isShowing) {
        // Rewarded only records success; the show still waits for its end. Rewarded then Hidden
        // gives true, while Hidden alone gives false.
        slot.result = AdResult(true);
    }
    // Subscribers are told after the service has updated its own state, and the copy stays valid
    // whatever happens to the proxy's object.
    const AdStateChangedEventArgs copy = eventArgs;
    (adType == AdType::Interstitial ? OnInterstitialAdStateChanged : OnRewardedAdStateChanged).Invoke(copy);
}

void AdvertisementService::OnBannerStateChanged(const AdStateChangedEventArgs& eventArgs) {
    const AdStateChangedEventArgs copy = eventArgs;
    OnBannerAdStateChanged.Invoke(copy);
}

void AdvertisementService::OnProxyAdRevenue(const AdRevenueEventArgs& eventArgs) {
    // Not-a-number and infinities are dropped like zero and negative amounts.
    const double revenue = eventArgs.AdInfo().Revenue();
    if (!(std::isfinite(revenue) && revenue > 0)) return;
    const AdRevenueEventArgs copy = eventArgs;
    OnAdRevenue.Invoke(copy);
}

// ---- Retries --------------------------------------------------------------------------------------

float AdvertisementService::GetDelayForAttempt(int attemptNumber) {
    const int last = static_cast<int>(RetryDelays.size()) - 1;
    // Attempt 1 gives index 0 and 1 second, attempt 3 gives 8 seconds; 0 or less is held at the
    // first entry.
    const int index = std::clamp(attemptNumber - 1, 0, last);
    return RetryDelays[static_cast<std::size_t>(index)];
}

float AdvertisementService::GetDelayBeforeNextAttempt(int attemptNumber, bool isNoFill) {
    // Tested before the no-fill limit: a third no-fill waits min(8, 5) = 5 seconds, but a seventh
    // waits 60.
    if (attemptNumber > static_cast<int>(RetryDelays.size())) return RetryDelays.back();
    const float delay = GetDelayForAttempt(attemptNumber);
    return isNoFill ? std::min(delay, MaxNoFillDelay) : delay;
}

void AdvertisementService::HandleAdLoadFailure(AdType adType, int attemptNumber, bool isNoFill) {
    // Dispose drops _cts, so no retry can start after it.
    if (!_cts) return;
    const float delay = GetDelayBeforeNextAttempt(attemptNumber, isNoFill);
    CancelRetry(adType);
    // Linked to _cts, so the retry ends either by its own cancel or by Dispose cancelling them
    // all.
    auto retry = CancellationTokenSource::CreateLinked({_cts->Token()});
    // Stored before the wait starts, so CancelRetry and Dispose can reach it.
    Slot(adType).retry = retry;
    engine::tasks::Forget(RetryLoadAfterDelayAsync(adType, delay, retry->Token()));
}

Task<void> AdvertisementService::RetryLoadAfterDelayAsync(AdType adType, float delaySeconds,
                                                          CancellationToken cancellationToken) {
    // Dispose (and so destruction) cancels the token first: after an uncancelled wait `this` lives.
    try {
        // Real time: a paused run (time scale 0) does not hold the ads back.
        co_await engine::tasks::Delay(delaySeconds, engine::tasks::DelayType::Realtime, cancellationToken);
    } catch (const engine::tasks::OperationCanceledException&) {
        co_return;
    }
    if (cancellationToken.IsCancellationRequested() || !_proxy) co_return;
    Fullscreen slot = Slot(adType);
    // Empties the slot only if it still holds this retry's source, and does so before the load: a
    // failure raised inside LoadAd can then store its own retry without losing it.
    if (slot.retry && slot.retry->Token() == cancellationToken) {
        slot.retry->Dispose();
        slot.retry.reset();
    }
    // The attempt count is kept, so another failure moves on to the next delay.
    _proxy->LoadAd(adType);
}

// The slot is emptied before the cancel, so code that runs inside Cancel sees no pending retry.
// Does nothing when there is none.
void AdvertisementService::CancelRetry(AdType adType) {
    if (auto retry = std::exchange(Slot(adType).retry, nullptr)) {
        retry->Cancel();
        retry->Dispose();
    }
}

int AdvertisementService::AttemptCount(AdType adType) const {
    return adType == AdType::Rewarded ? _rewardedAttemptCount : _interstitialAttemptCount;
}

bool AdvertisementService::HasPendingRetry(AdType adType) const {
    return (adType == AdType::Rewarded ? _rewardedRetry : _interstitialRetry) != nullptr;
}

// ---- Banner ---------------------------------------------------------------------------------------

void AdvertisementService::ShowBannerAd(BannerPosition position) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!RequireProxy("ShowBannerAd")) return;
    // Records the wish even when no banner is ready. A later Loaded state is only republished, so
    // the caller has to ask again to show it.
    _isBannerRequested = true;
    if (_proxy->IsAdReady(AdType::Banner)) {
        _proxy->ShowBannerAd(position);
    } else {
        _logger.LogWarning("Banner ad is not ready");
    }
}

void AdvertisementService::HideBannerAd() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!RequireProxy("HideBannerAd")) return;
    _isBannerRequested = false;
    _proxy->HideBanner();
}

// ---- Dispose --------------------------------------------------------------------------------------

void AdvertisementService::Dispose() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_disposed) return;
    // Set first, so a nested call made during the steps below returns at once.
    _disposed = true;
    if (_cts && !_cts->IsCancellationRequested()) {
        _cts->Cancel();  // pending retries end here, inside the cancel
        _cts->Dispose();
    }
    _cts.reset();
    for (AdType type : {AdType::Interstitial, AdType::Rewarded}) {
        Fullscreen slot = Slot(type);
        // A cancelled retry returns without clearing its slot, so its source is released here.
        if (slot.retry) slot.retry->Dispose();
        slot.retry.reset();
        if (slot.isShowing) {
            slot.result = AdResult(false);
            EndShow(slot);
        }
    }
    _isBannerRequested = false;
    // Subscriptions go before the proxy, whose events they are attached to.
    for (auto& subscription : _proxySubscriptions) subscription.Dispose();
    _proxy.reset();
    _logger.LogInfo("Advertisement service disposed successfully");
}

}  // namespace qmodules::ads_core
