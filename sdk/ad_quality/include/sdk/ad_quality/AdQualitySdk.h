#pragma once
// AdQualitySdk: the local stand-in for the ad-quality service's client library (IAdQualitySdk).
// Initialize takes an app key and a configuration record and answers the record's start listener
// from the library's own thread: success, or a failure with an error code and a message, as the test side
// scripts it (an empty app key always fails with IllegalAppKey). Every call and answer ("on...") is recorded,
// the app key and the user id only as a short prefix in the outbox. Nothing goes on the network. Thread-safe.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/platform/FileSystem.h"
#include "sdk/ad_quality/IAdQualitySdk.h"
#include "sdk/recording/CallRecorder.h"
#include "sdk/recording/CallbackWorker.h"

namespace sdk::ad_quality {

// How the next Initialize is answered.
struct InitScript {
    enum class Outcome { Success, Failure, SuccessThenFailure, Throw, NoAnswer };
    Outcome outcome = Outcome::Success;
    InitError error = InitError::InternalError;
    std::string message = "Initialization failed";
    std::chrono::milliseconds delay{50};
};

class AdQualitySdk final : public IAdQualitySdk {
  public:
    // Records in memory only.
    AdQualitySdk();
    explicit AdQualitySdk(std::shared_ptr<recording::CallRecorder> recorder);
    // The game's stand-in: the outbox "<dataFolder>/sdk_outbox/ad_quality.jsonl".
    static std::shared_ptr<AdQualitySdk> ForDataFolder(
        std::shared_ptr<engine::platform::IFileSystem> fileSystem, const std::string& dataFolder);
    ~AdQualitySdk();
    AdQualitySdk(const AdQualitySdk&) = delete;
    AdQualitySdk& operator=(const AdQualitySdk&) = delete;

    // Throws std::runtime_error when scripted to (Outcome::Throw), before answering anything.
    void Initialize(const std::string& appKey, const Configuration& configuration) override;

    void Script(InitScript script);

    // Callback delays follow the frame loop's clock (see CallbackWorker): a run on the fixed clock
    // answers in the same frames every time.
    void FollowGameClock(bool follows) { _worker.SetFollowsGameClock(follows); }
    recording::CallRecorder& Recorder() { return *_recorder; }
    // Blocks until the callback thread has nothing left to do (tests).
    void WaitForCallbacks() { _worker.WaitIdle(); }
    bool IsCallbackThread() const { return _worker.IsWorkerThread(); }

  private:
    InitScript NextScript();

    std::shared_ptr<recording::CallRecorder> _recorder;
    mutable std::mutex _mutex;
    std::vector<InitScript> _scripts;
    recording::CallbackWorker _worker;  // last: stops before the rest goes away
};

}  // namespace sdk::ad_quality
