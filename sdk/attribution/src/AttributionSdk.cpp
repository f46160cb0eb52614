/*
 * Records attribution calls and delivers scripted reports, leaving out one that equals the last
 * delivered. Reports scripted before the start wait in a list that InitSdk takes and posts to the
 * worker; later ones are posted at once. On the worker, TakeAsChange compares and stores the
 * report, which is then recorded and handed to the callback. The mutex guards the start flag, the
 * callback, the list and the last report. It is released before the callback runs, so the callback
 * can use methods that take it.
 */
#include "sdk/attribution/AttributionSdk.h"

#include "sdk/attribution/AttributionComponent.h"

#include <nlohmann/json.hpp>

#include "engine/log/DebugLog.h"

namespace sdk::attribution {

using Json = nlohmann::ordered_json;

namespace {
// The keys must match those FromJson reads, because the state file is written with one and read
// with the other. A missing cost is written as null, not as 0.
Json ToJson(const AttributionRecord& a) {
    return Json{{"trackerToken", a.trackerToken},
                {"trackerName", a.trackerName},
                {"network", a.network},
                {"campaign", a.campaign},
                {"adgroup", a.adgroup},
                {"creative", a.creative},
                {"clickLabel", a.clickLabel},
                {"costType", a.costType},
                {"costAmount", a.costAmount ? Json(*a.costAmount) : Json(nullptr)},
                {"costCurrency", a.costCurrency},
                {"fbInstallReferrer", a.fbInstallReferrer}};
}

// A missing key or a value of the wrong type throws, so a damaged file gives no record at all
// instead of a half-filled one.
AttributionRecord FromJson(const Json& j) {
    AttributionRecord a;
    a.trackerToken = j.at("trackerToken").get<std::string>();
    a.trackerName = j.at("trackerName").get<std::string>();
    a.network = j.at("network").get<std::string>();
    a.campaign = j.at("campaign").get<std::string>();
    a.adgroup = j.at("adgroup").get<std::string>();
    a.creative = j.at("creative").get<std::string>();
    a.clickLabel = j.at("clickLabel").get<std::string>();
    a.costType = j.at("costType").get<std::string>();
    if (const auto& cost = j.at("costAmount"); !cost.is_null()) a.costAmount = cost.get<double>();
    a.costCurrency = j.at("costCurrency").get<std::string>();
    a.fbInstallReferrer = j.at("fbInstallReferrer").get<std::string>();
    return a;
}
}  // namespace

AttributionSdk::AttributionSdk() : AttributionSdk(std::make_shared<recording::CallRecorder>()) {}

AttributionSdk::AttributionSdk(std::shared_ptr<recording::CallRecorder> recorder)
    : _recorder(std::move(recorder)) {}

AttributionSdk::~AttributionSdk() = default;

std::shared_ptr<AttributionSdk> AttributionSdk::ForDataFolder(
    std::shared_ptr<engine::platform::IFileSystem> fileSystem, const std::string& dataFolder) {
    auto sdk = std::make_shared<AttributionSdk>(std::make_shared<recording::CallRecorder>(
        fileSystem, recording::CallRecorder::OutboxPath(dataFolder, "attribution")));
    // Set before the object is handed out and before InitSdk can post a report, so the worker does
    // not read these two fields while they change.
    sdk->_stateFileSystem = std::move(fileSystem);
    sdk->_statePath = dataFolder + "/sdk_state/attribution.json";
    sdk->ScriptAttributionReport(OrganicAttribution(), std::chrono::milliseconds(500));
    return sdk;
}

AttributionRecord AttributionSdk::OrganicAttribution() {
    AttributionRecord organic;
    organic.trackerToken = "organic";
    organic.trackerName = "Organic";
    organic.network = "Organic";
    return organic;
}

void AttributionSdk::InitSdk(const AttributionConfig& config) {
    Json urlStrategy = nullptr;
    if (const auto& strategy = config.GetUrlStrategy()) {
        urlStrategy = Json{{"domains", strategy->domains},
                           {"useSubdomains", strategy->useSubdomains},
                           {"isDataResidency", strategy->isDataResidency}};
    }
    std::vector<ScriptedReport> script;
    {
        std::lock_guard lock(_mutex);
        // The flag is set and the list taken under one lock, so a report scripted meanwhile on
        // another thread is either in this list or posted by its own call, and is neither lost nor
        // posted twice.
        _started = true;
        _callback = config.Callback();
        // The swap leaves the list empty, so a second InitSdk replaces the callback without
        // posting the same reports again.
        script.swap(_script);
    }
    _recorder->Record("initSdk",
                      Json{{"appToken", config.AppToken()},
                           {"environment", EnumName(config.GetEnvironment())},
                           {"logLevel", EnumName(config.GetLogLevel())},
                           {"sendInBackground", config.SendInBackground()},
                           {"costDataInAttribution", config.CostDataInAttribution()},
                           {"attConsentWaitingInterval", config.AttConsentWaitingInterval()},
                           {"externalDeviceId", config.ExternalDeviceId()},
                           {"urlStrategy", std::move(urlStrategy)},
                           {"attributionCallback", static_cast<bool>(config.Callback())}},
                      {"appToken", "externalDeviceId"});
    // Posted after the call is recorded, so "initSdk" precedes the "attributionChanged" entries of
    // these reports.
    for (const auto& report : script) ScheduleReport(report);
}

void AttributionSdk::TrackEvent(const AttributionEvent& event) {
    Json parameters = Json::object();
    // A repeated key keeps its last value: ("a", "1") and then ("a", "2") are recorded as {"a":
    // "2"}.
    for (const auto& [key, value] : event.CallbackParameters()) parameters[key] = value;
    _recorder->Record("trackEvent", Json{{"eventToken", event.EventToken()},
                                         {"callbackParameters", std::move(parameters)},
                                         {"started", IsStarted()}});
}

void AttributionSdk::SetPushToken(const std::string& pushToken) {
    _recorder->Record("setPushToken", Json{{"pushToken", pushToken}}, {"pushToken"});
}

void AttributionSdk::AddComponentTo(engine::SceneObject& object) {
    // The component holds a weak pointer, so it does not keep this object alive. Without an owning
    // shared_ptr the pointer is empty, and the component ignores pauses.
    object.AddComponent<AttributionComponent>()->Attach(weak_from_this());
}

void AttributionSdk::OnPause() {
    _recorder->Record("onPause");
}

void AttributionSdk::OnResume() {
    _recorder->Record("onResume");
}

void AttributionSdk::ScriptAttributionReport(AttributionRecord attribution, std::chrono::milliseconds delay) {
    ScriptedReport report{std::move(attribution), delay};
    {
        std::lock_guard lock(_mutex);
        if (!_started) {
            _script.push_back(std::move(report));
            return;
        }
    }
    ScheduleReport(report);
}

// Takes the mutex, which is not recursive, so it must not be called with the lock already held.
bool AttributionSdk::IsStarted() const {
    std::lock_guard lock(_mutex);
    return _started;
}

void AttributionSdk::ScheduleReport(const ScriptedReport& report) {
    _worker.Post(
        [this, attribution = report.attribution] {
            // Compared when the report falls due, not when it is posted. Only the last report is
            // remembered: A, A, B gives two reports, while A, B, A gives three.
            if (!TakeAsChange(attribution)) return;
            AttributionConfig::AttributionCallback callback;
            {
                std::lock_guard lock(_mutex);
                // Read at delivery, so a report still waiting goes to the callback of the latest
                // InitSdk. The copy is called after the lock is released.
                callback = _callback;
            }
            _recorder->Record("attributionChanged", ToJson(attribution));
            // Without a callback the report has still been stored and recorded, so an equal one
            // that follows is not delivered to a callback set later.
            if (callback) callback(attribution);
        },
        report.delay);
}

bool AttributionSdk::TakeAsChange(const AttributionRecord& attribution) {
    // Held through the file access too, which makes compare and store one step; other calls that
    // need the lock, such as TrackEvent through IsStarted, wait meanwhile.
    std::lock_guard lock(_mutex);
    if (_stateFileSystem && !_stateLoaded) {
        // Set before the read, so a file that cannot be read or parsed is not tried again by this
        // object.
        _stateLoaded = true;
        try {
            if (_stateFileSystem->Exists(_statePath))
                _lastReported = FromJson(Json::parse(_stateFileSystem->ReadAll(_statePath)));
        } catch (const std::exception&) {
            _lastReported.reset();  // an unreadable state is no state: the report is made again
        }
    }
    // An empty optional is unequal to any record, so with no earlier state the first report counts
    // as a change.
    if (_lastReported == attribution) return false;
    // Memory is updated before the file, so a failed write does not make this object deliver the
    // same report again.
    _lastReported = attribution;
    if (_stateFileSystem) {
        try {
            engine::platform::CreateDirectoriesDurably(*_stateFileSystem,
                                                       engine::platform::DirectoryOf(_statePath));
            // dump throws on text that is not valid UTF-8; the handler below treats that like a
            // failed write, and the report is still delivered.
            engine::platform::WriteFileAtomically(*_stateFileSystem, _statePath, ToJson(attribution).dump());
        } catch (const std::exception& e) {
            engine::log::DebugLog::Warning(
                std::string("the attribution stand-in could not keep its state: ") + e.what());
        }
    }
    return true;
}

}  // namespace sdk::attribution
