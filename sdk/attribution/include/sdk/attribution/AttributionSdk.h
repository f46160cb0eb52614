#pragma once
// AttributionSdk: the local stand-in for the attribution service's client library
// (IAttributionSdk). Nothing goes on the network: every call is recorded (CallRecorder: in memory,
// and the outbox file when the game runs), and attribution reports come from a script, each after
// its delay, on the library's own callback thread, as the real library's do.
//
// As the real library, it reports an installation's attribution once and afterwards only a change:
// a scripted report equal to the last one reported is not made. The game's stand-in keeps that last
// report in the data folder ("sdk_state/attribution.json"), so later launches report nothing new;
// an unreadable state file counts as none, and one that cannot be written is logged (the report is
// made again at the next launch). Other stand-ins keep it in memory.
//
// Recorded calls: "initSdk" (the configuration; the app token and the external device id are
// secrets), "trackEvent" (token and callback parameters), "setPushToken" (secret), "onPause",
// "onResume", and the callback "attributionChanged". Events tracked before InitSdk are recorded
// with "started": false and go nowhere, as the real library drops them.
//
// Thread-safe. The callback thread stops with the object; reports not yet made are dropped.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/FileSystem.h"
#include "sdk/attribution/IAttributionSdk.h"
#include "sdk/recording/CallRecorder.h"
#include "sdk/recording/CallbackWorker.h"

namespace sdk::attribution {

class AttributionSdk final : public IAttributionSdk, public std::enable_shared_from_this<AttributionSdk> {
  public:
    struct ScriptedReport {
        AttributionRecord attribution;
        std::chrono::milliseconds delay{0};
    };

    // Records in memory only; no report is scripted.
    AttributionSdk();
    explicit AttributionSdk(std::shared_ptr<recording::CallRecorder> recorder);
    ~AttributionSdk();
    AttributionSdk(const AttributionSdk&) = delete;
    AttributionSdk& operator=(const AttributionSdk&) = delete;

    // The game's stand-in: the outbox "<dataFolder>/sdk_outbox/attribution.jsonl", the state
    // "<dataFolder>/sdk_state/attribution.json", and an organic attribution reported half a second
    // after start (when it is new to the installation).
    static std::shared_ptr<AttributionSdk> ForDataFolder(
        std::shared_ptr<engine::platform::IFileSystem> fileSystem, const std::string& dataFolder);
    static AttributionRecord OrganicAttribution();

    void InitSdk(const AttributionConfig& config) override;
    void TrackEvent(const AttributionEvent& event) override;
    void SetPushToken(const std::string& pushToken) override;
    // An AttributionComponent, which reports the application's pauses here. Needs the stand-in to be
    // held in a std::shared_ptr.
    void AddComponentTo(engine::SceneObject& object) override;
    // Lifecycle notifications from the library's scene component.
    void OnPause();
    void OnResume();

    // Scripting: a report made `delay` after InitSdk (or after now, when already started).
    void ScriptAttributionReport(AttributionRecord attribution,
                                 std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    bool IsStarted() const;

    // Callback delays follow the frame loop's clock (see CallbackWorker): a run on the fixed clock
    // answers in the same frames every time.
    void FollowGameClock(bool follows) { _worker.SetFollowsGameClock(follows); }
    recording::CallRecorder& Recorder() { return *_recorder; }
    // Blocks until the callback thread has nothing left to do (tests).
    void WaitForCallbacks() { _worker.WaitIdle(); }

  private:
    void ScheduleReport(const ScriptedReport& report);
    // Whether `attribution` differs from the last one reported, which it then becomes.
    bool TakeAsChange(const AttributionRecord& attribution);

    std::shared_ptr<recording::CallRecorder> _recorder;
    std::shared_ptr<engine::platform::IFileSystem> _stateFileSystem;  // null: the state is in memory
    std::string _statePath;
    mutable std::mutex _mutex;
    bool _stateLoaded = false;
    std::optional<AttributionRecord> _lastReported;
    bool _started = false;
    AttributionConfig::AttributionCallback _callback;
    std::vector<ScriptedReport> _script;
    recording::CallbackWorker _worker;  // last: stops before the rest goes away
};

}  // namespace sdk::attribution
