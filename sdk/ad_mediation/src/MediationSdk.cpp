/*
 * Plays an ad-mediation client locally. Loads, shows and banner calls are recorded, change state
 * under _mutex, and post their answers to the callback worker, whose tasks record an "on..." entry
 * and then invoke the handlers. A successful start opens the way for loads; a fill leaves an ad in
 * its unit, and a show takes it out again. Banners use neither units nor the start flag, just a
 * list of views. Scripts are picked when the call is made, not when its answer arrives. The mutex
 * is released before handlers run, so a handler may call back into the object.
 */
#include "sdk/ad_mediation/MediationSdk.h"

#include <algorithm>
#include <cctype>

namespace sdk::ad_mediation {

using Json = nlohmann::ordered_json;

namespace {
// The start of a full-screen callback's name: "interstitial" + "Loaded" is recorded by Callback as
// "onInterstitialLoaded". Not the same text as EnumName, which gives "INTER".
const char* FormatKey(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::Banner:
            return "banner";
    }
    return "unknown";
}
}  // namespace

MediationSdk::MediationSdk() : MediationSdk(std::make_shared<recording::CallRecorder>()) {}

std::shared_ptr<MediationSdk> MediationSdk::ForDataFolder(
    std::shared_ptr<engine::platform::IFileSystem> fileSystem, const std::string& dataFolder) {
    return std::make_shared<MediationSdk>(std::make_shared<recording::CallRecorder>(
        std::move(fileSystem), recording::CallRecorder::OutboxPath(dataFolder, "ad_mediation")));
}

MediationSdk::MediationSdk(std::shared_ptr<recording::CallRecorder> recorder)
    : _recorder(std::move(recorder)) {
    LoadScript banner;
    banner.revenue = 0;
    _defaultLoads[AdFormat::Interstitial] = LoadScript{};
    _defaultLoads[AdFormat::Rewarded] = LoadScript{};
    _defaultLoads[AdFormat::Banner] = banner;
}

// Queued tasks hold a bare this, so the worker has to be destroyed while the recorder, the mutex
// and the callback lists still exist. Members go in reverse order of declaration, which puts
// _worker first.
MediationSdk::~MediationSdk() = default;

// ---- Start ----------------------------------------------------------------------------------------

void MediationSdk::SetUserId(const std::string& userId) {
    // The last argument names the secret fields: the outbox line gets a shortened value, while the
    // in-memory record keeps the whole id.
    _recorder->Record("setUserId", {{"userId", userId}}, {"userId"});
}

void MediationSdk::SetVerboseLogging(bool enabled) {
    _recorder->Record("setVerboseLogging", {{"enabled", enabled}});
}

void MediationSdk::SetHasUserConsent(bool hasUserConsent) {
    _recorder->Record("setHasUserConsent", {{"hasUserConsent", hasUserConsent}});
    std::lock_guard lock(_mutex);
    // Read when the start answers, so consent set after Start() but before its delay is over still
    // reaches the configuration.
    _hasUserConsent = hasUserConsent;
}

void MediationSdk::Start() {
    _recorder->Record("start");
    StartScript script;
    {
        std::lock_guard lock(_mutex);
        script = _startScript;
    }
    // The outcome and delay are fixed here; a later SetStart leaves this start as it was.
    _worker.Post([this, succeeds = script.succeeds] { EmitStartedNow(succeeds); }, script.delay);
}

void MediationSdk::EmitStarted(bool succeeded) {
    _worker.Post([this, succeeded] { EmitStartedNow(succeeded); });
}

void MediationSdk::EmitStartedNow(bool succeeded) {
    SdkConfiguration configuration;
    {
        std::lock_guard lock(_mutex);
        // A failed report leaves the flag alone: after one success, EmitStarted(false) does not
        // stop loads from working.
        if (succeeded) _started = true;
        configuration.IsSuccessfullyInitialized = succeeded;
        configuration.HasUserConsent = _hasUserConsent;
    }
    _recorder->Record("onStarted", {{"success", succeeded}});
    // The flag is already set and _mutex is free, so a started handler can load at once. Invoking
    // under the lock would make that handler lock the same non-recursive mutex twice.
    Started.Invoke(configuration);
}

// ---- Loads and shows ------------------------------------------------------------------------------

void MediationSdk::LoadInterstitial(const std::string& adUnitId) {
    _recorder->Record("loadInterstitial", {{"adUnitId", adUnitId}});
    Load(AdFormat::Interstitial, adUnitId);
}

bool MediationSdk::IsInterstitialReady(const std::string& adUnitId) {
    return IsReady(AdFormat::Interstitial, adUnitId);
}

void MediationSdk::ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                                    const std::string& customData) {
    // customData ends here: it is recorded but not passed to Show, so no callback carries it.
    _recorder->Record("showInterstitial",
                      {{"adUnitId", adUnitId}, {"placement", placement}, {"customData", customData}});
    Show(AdFormat::Interstitial, adUnitId, placement);
}

void MediationSdk::LoadRewardedAd(const std::string& adUnitId) {
    _recorder->Record("loadRewardedAd", {{"adUnitId", adUnitId}});
    Load(AdFormat::Rewarded, adUnitId);
}

bool MediationSdk::IsRewardedAdReady(const std::string& adUnitId) {
    return IsReady(AdFormat::Rewarded, adUnitId);
}

void MediationSdk::ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                                  const std::string& customData) {
    _recorder->Record("showRewardedAd",
                      {{"adUnitId", adUnitId}, {"placement", placement}, {"customData", customData}});
    Show(AdFormat::Rewarded, adUnitId, placement);
}

// RewardedCallbacks derives from InterstitialCallbacks, which lets Load and Show treat both
// formats alike. The reference is to a member, so tasks may keep it as long as the object lives.
InterstitialCallbacks& MediationSdk::Fullscreen(AdFormat format) {
    return format == AdFormat::Rewarded ? static_cast<InterstitialCallbacks&>(Rewarded) : Interstitial;
}

// Callbacks are recorded as "on<Name>": "onInterstitialLoaded".
void MediationSdk::Callback(const std::string& name, const std::string& adUnitId) {
    std::string recorded = "on" + name;
    // Index 2 is the first letter after "on". The cast to unsigned char is needed because toupper
    // is undefined for negative char values.
    recorded[2] = static_cast<char>(std::toupper(static_cast<unsigned char>(recorded[2])));
    _recorder->Record(std::move(recorded), {{"adUnitId", adUnitId}});
}

// Call with _mutex held, because the ad counter is shared. The counter is raised before use, so
// the first ad is "local-1". Load makes the ad before looking at the outcome, so a load that fails
// uses up a number too. Placement stays empty until Show fills it in.
AdInfo MediationSdk::MakeAd(AdFormat format, const std::string& adUnitId, const LoadScript& script) {
    AdInfo ad;
    ad.AdUnitIdentifier = adUnitId;
    ad.AdFormat = std::string(EnumName(format));
    ad.NetworkName = script.networkName;
    ad.NetworkPlacement = "local-" + std::to_string(++_servedAds);
    ad.Revenue = script.revenue;
    ad.RevenuePrecision = script.revenuePrecision;
    return ad;
}

// Call with _mutex held. Queued scripts are used once each, oldest first; after that every load
// gets a copy of the format's default.
LoadScript MediationSdk::NextLoad(AdFormat format) {
    auto& queue = _loadScripts[format];
    if (queue.empty()) return _defaultLoads[format];
    LoadScript script = std::move(queue.front());
    queue.pop_front();
    return script;
}

// Call with _mutex held. Unlike loads, shows have no default that can be set: an empty queue gives
// a plain ShowScript.
ShowScript MediationSdk::NextShow(AdFormat format) {
    auto& queue = _showScripts[format];
    if (queue.empty()) return ShowScript{};
    ShowScript script = std::move(queue.front());
    queue.pop_front();
    return script;
}

// A load ends in one of four ways: refused before the start, ignored while another is under way,
// answered at once from a ready ad, or played from a script. The lock is a unique_lock so that it
// can be released before each post.
void MediationSdk::Load(AdFormat format, const std::string& adUnitId) {
    const std::string prefix = FormatKey(format);
    std::unique_lock lock(_mutex);
    if (!_started) {
        lock.unlock();
        // A refusal takes no script from the queue and does not mark the unit as loading, so the
        // same load works normally after the start.
        _worker.Post([this, format, adUnitId, prefix] {
            Callback(prefix + "LoadFailed", adUnitId);
            Fullscreen(format).LoadFailed.Invoke(adUnitId,
                                                 ErrorInfo{ErrorInfo::Unspecified, "SDK not started"});
        });
        return;
    }
    // Creates the unit on its first load. The format is part of the key, so one id used for both
    // formats makes two separate units.
    Unit& unit = _units[{format, adUnitId}];
    // The ignored call gets no callback of its own; the answer already on its way serves both.
    if (unit.loading) return;  // one load at a time per unit, as the library does
    if (unit.ready) {
        // Already loaded: the library says so again.
        AdInfo ad = *unit.ready;
        // The task works on a copy of the ad, so a show that empties the unit in the meantime does
        // not disturb this answer.
        lock.unlock();
        _worker.Post([this, format, adUnitId, prefix, ad] {
            Callback(prefix + "Loaded", adUnitId);
            Fullscreen(format).Loaded.Invoke(adUnitId, ad);
        });
        return;
    }
    // Set under the same lock as the check above; otherwise two threads could both start a load
    // for this unit.
    unit.loading = true;
    const LoadScript script = NextLoad(format);
    const AdInfo ad = MakeAd(format, adUnitId, script);
    lock.unlock();
    _worker.Post(
        [this, format, adUnitId, prefix, script, ad] {
            {
                // The unit is brought up to date before any handler runs. A LoadFailed handler may
                // then retry at once, where a loading flag still set would swallow the retry, and
                // a Loaded handler may show the ad straight away.
                std::lock_guard guard(_mutex);
                Unit& u = _units[{format, adUnitId}];
                u.loading = false;
                if (script.outcome == LoadScript::Outcome::Fill) u.ready = ad;
            }
            if (script.outcome == LoadScript::Outcome::Fill) {
                Callback(prefix + "Loaded", adUnitId);
                Fullscreen(format).Loaded.Invoke(adUnitId, ad);
                return;
            }
            // Just Fail uses the script's message: NoFill answers 204 "No fill", Fail answers -1
            // with errorMessage.
            ErrorInfo error = script.outcome == LoadScript::Outcome::NoFill
                                  ? ErrorInfo{ErrorInfo::NoFill, "No fill"}
                                  : ErrorInfo{ErrorInfo::Unspecified, script.errorMessage};
            Callback(prefix + "LoadFailed", adUnitId);
            Fullscreen(format).LoadFailed.Invoke(adUnitId, error);
        },
        script.delay);
}

bool MediationSdk::IsReady(AdFormat format, const std::string& adUnitId) {
    std::lock_guard lock(_mutex);
    // Uses find, not [], so that asking about an unknown unit does not create it. A unit still on
    // its first load answers false.
    auto it = _units.find({format, adUnitId});
    return it != _units.end() && it->second.ready.has_value();
}

void MediationSdk::Show(AdFormat format, const std::string& adUnitId, const std::string& placement) {
    const std::string prefix = FormatKey(format);
    std::unique_lock lock(_mutex);
    auto it = _units.find({format, adUnitId});
    // Taken before readiness is checked, so a show with nothing loaded uses up a queued script as
    // well.
    ShowScript script = NextShow(format);
    if (it == _units.end() || !it->second.ready) {
        lock.unlock();
        _worker.Post([this, format, adUnitId, prefix, placement] {
            // There is no loaded ad to report, so the record has just the unit id and placement;
            // the network fields are empty and the revenue is 0.
            AdInfo ad;
            ad.AdUnitIdentifier = adUnitId;
            ad.Placement = placement;
            Callback(prefix + "DisplayFailed", adUnitId);
            Fullscreen(format).DisplayFailed.Invoke(adUnitId,
                                                    ErrorInfo{ErrorInfo::Unspecified, "Ad not ready"}, ad);
        });
        return;
    }
    // Copied out before the unit is emptied. The ad is spent even when the script makes the
    // display fail, and a new load of the unit can start while this one is still playing.
    AdInfo ad = *it->second.ready;
    it->second.ready.reset();  // a loaded ad is shown once
    ad.Placement = placement;
    lock.unlock();

    auto& callbacks = Fullscreen(format);
    const auto step = script.step;
    if (script.displayFails) {
        _worker.Post(
            [this, &callbacks, adUnitId, prefix, ad, message = script.errorMessage] {
                Callback(prefix + "DisplayFailed", adUnitId);
                callbacks.DisplayFailed.Invoke(adUnitId, ErrorInfo{ErrorInfo::Unspecified, message}, ad);
            },
            step);
        return;
    }
    // Builds the task for one step. The texts and the ad are copied, as they must outlive this
    // call; the list is held by reference, since it owns a mutex and cannot be copied.
    auto emit = [this, adUnitId, ad, prefix](std::string name, AdCallbacks& list) {
        return [this, adUnitId, ad, prefix, name = std::move(name), &list] {
            Callback(prefix + name, adUnitId);
            list.Invoke(adUnitId, ad);
        };
    };
    // Goes to Rewarded directly, because the shared base type has no RewardReceived list.
    auto reward = [this, adUnitId, ad, prefix, reward = script.reward] {
        Callback(prefix + "RewardReceived", adUnitId);
        Rewarded.RewardReceived.Invoke(adUnitId, reward, ad);
    };
    const bool rewards = format == AdFormat::Rewarded && script.rewardGiven;
    // Delays all count from this call, not from the previous step. With the default step of 50 ms,
    // displayed, revenue and clicked are due at 50, the reward at 100, hidden at 150 and a late
    // reward at 200. The first three share a delay, so their order rests on the order of posting.
    _worker.Post(emit("Displayed", callbacks.Displayed), step);
    _worker.Post(emit("RevenuePaid", callbacks.RevenuePaid), step);
    if (script.clicked) _worker.Post(emit("Clicked", callbacks.Clicked), step);
    if (rewards && !script.rewardAfterHidden) _worker.Post(reward, 2 * step);
    if (script.endsByItself) _worker.Post(emit("Hidden", callbacks.Hidden), 3 * step);
    if (rewards && script.rewardAfterHidden) _worker.Post(reward, 4 * step);
}

// ---- Banners --------------------------------------------------------------------------------------

void MediationSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    _recorder->Record("createBanner",
                      {{"adUnitId", adUnitId}, {"position", static_cast<std::int32_t>(position)}});
    std::lock_guard lock(_mutex);
    // A view starts hidden and needs no started library. The same id may be added again, which
    // gives a second view.
    _banners.push_back({adUnitId, position, false});
}

void MediationSdk::ShowBanner(const std::string& adUnitId) {
    _recorder->Record("showBanner", {{"adUnitId", adUnitId}});
    double revenue = 0;
    bool any = false;
    {
        std::lock_guard lock(_mutex);
        for (auto& b : _banners) {
            if (b.adUnitId != adUnitId) continue;
            // Becomes true when at least one view goes from hidden to shown. Showing views that
            // are already visible, or an unknown unit, leaves it false and pays nothing.
            any = any || !b.shown;
            b.shown = true;
        }
        revenue = _bannerRevenue;
    }
    if (!any || revenue <= 0) return;
    // A throwaway script that carries the banner revenue into MakeAd; the network name and
    // precision keep their defaults.
    LoadScript script;
    script.revenue = revenue;
    AdInfo ad;
    {
        std::lock_guard lock(_mutex);
        ad = MakeAd(AdFormat::Banner, adUnitId, script);
    }
    // Once posted, the payment still arrives if the banner is hidden or destroyed within the 100
    // ms.
    _worker.Post(
        [this, adUnitId, ad] {
            Callback("bannerRevenuePaid", adUnitId);
            Banner.RevenuePaid.Invoke(adUnitId, ad);
        },
        std::chrono::milliseconds(100));
}

void MediationSdk::HideBanner(const std::string& adUnitId) {
    _recorder->Record("hideBanner", {{"adUnitId", adUnitId}});
    std::lock_guard lock(_mutex);
    for (auto& b : _banners) {
        if (b.adUnitId == adUnitId) b.shown = false;
    }
}

void MediationSdk::DestroyBanner(const std::string& adUnitId) {
    _recorder->Record("destroyBanner", {{"adUnitId", adUnitId}});
    std::lock_guard lock(_mutex);
    // Removes every view of the unit, however many CreateBanner calls made them; an unknown id
    // changes nothing.
    std::erase_if(_banners, [&](const BannerView& b) { return b.adUnitId == adUnitId; });
}

void MediationSdk::EmitBannerEvent(const std::string& adUnitId, BannerEvent event) {
    AdInfo ad;
    {
        std::lock_guard lock(_mutex);
        // Checked now, not when the task runs: an unknown unit raises nothing, while a banner
        // destroyed just after this call still gets its event.
        const bool live = std::any_of(_banners.begin(), _banners.end(),
                                      [&](const BannerView& b) { return b.adUnitId == adUnitId; });
        if (!live) return;
        LoadScript script;
        // A LoadScript starts with a revenue of 0.0015, which would otherwise show up in the
        // event's ad.
        script.revenue = 0;
        ad = MakeAd(AdFormat::Banner, adUnitId, script);
    }
    _worker.Post([this, adUnitId, ad, event] {
        switch (event) {
            case BannerEvent::Clicked:
                Callback("bannerClicked", adUnitId);
                Banner.Clicked.Invoke(adUnitId, ad);
                break;
            case BannerEvent::Expanded:
                Callback("bannerExpanded", adUnitId);
                Banner.Expanded.Invoke(adUnitId, ad);
                break;
            case BannerEvent::Collapsed:
                Callback("bannerCollapsed", adUnitId);
                Banner.Collapsed.Invoke(adUnitId, ad);
                break;
        }
    });
}

// ---- Scripts and state ----------------------------------------------------------------------------

void MediationSdk::ScriptLoad(AdFormat format, LoadScript script) {
    std::lock_guard lock(_mutex);
    // The queue belongs to the format, not to a unit: the next accepted load of whichever unit
    // takes the front script.
    _loadScripts[format].push_back(std::move(script));
}

void MediationSdk::SetDefaultLoad(AdFormat format, LoadScript script) {
    std::lock_guard lock(_mutex);
    // Used once the queue is empty. Loads under way hold their own copy and do not change.
    _defaultLoads[format] = std::move(script);
}

void MediationSdk::ScriptShow(AdFormat format, ShowScript script) {
    std::lock_guard lock(_mutex);
    _showScripts[format].push_back(std::move(script));
}

void MediationSdk::SetStart(StartScript script) {
    std::lock_guard lock(_mutex);
    _startScript = script;
}

void MediationSdk::SetBannerRevenue(double revenue) {
    std::lock_guard lock(_mutex);
    _bannerRevenue = revenue;
}

int MediationSdk::LiveBannerCount() const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(_banners.size());
}

bool MediationSdk::IsBannerShown(const std::string& adUnitId) const {
    std::lock_guard lock(_mutex);
    // One visible view is enough when the unit has several.
    return std::any_of(_banners.begin(), _banners.end(),
                       [&](const BannerView& b) { return b.adUnitId == adUnitId && b.shown; });
}

std::optional<BannerPosition> MediationSdk::BannerPositionOf(const std::string& adUnitId) const {
    std::lock_guard lock(_mutex);
    // Searches from the newest view back, so of several views with one id the last created gives
    // the position.
    for (auto it = _banners.rbegin(); it != _banners.rend(); ++it) {
        if (it->adUnitId == adUnitId) return it->position;
    }
    return std::nullopt;
}

bool MediationSdk::IsStarted() const {
    std::lock_guard lock(_mutex);
    // Written on the callback thread, hence the lock. It turns true when the start's answer is
    // delivered, not when Start() returns.
    return _started;
}

}  // namespace sdk::ad_mediation
