/*
 * Answers each initialization from a queue of scripts, oldest first. Initialize records the call,
 * takes one script, and then throws, returns without an answer, or posts a job to the worker. The
 * job records each answer before it calls the listener. The mutex guards the script queue alone.
 */
#include "sdk/ad_quality/AdQualitySdk.h"

namespace sdk::ad_quality {

AdQualitySdk::AdQualitySdk() : AdQualitySdk(std::make_shared<recording::CallRecorder>()) {}

AdQualitySdk::AdQualitySdk(std::shared_ptr<recording::CallRecorder> recorder)
    : _recorder(std::move(recorder)) {}

AdQualitySdk::~AdQualitySdk() = default;

std::shared_ptr<AdQualitySdk> AdQualitySdk::ForDataFolder(
    std::shared_ptr<engine::platform::IFileSystem> fileSystem, const std::string& dataFolder) {
    return std::make_shared<AdQualitySdk>(std::make_shared<recording::CallRecorder>(
        std::move(fileSystem), recording::CallRecorder::OutboxPath(dataFolder, "ad_quality")));
}

void AdQualitySdk::Script(InitScript script) {
    std::lock_guard lock(_mutex);
    _scripts.push_back(std::move(script));
}

// With nothing queued, the default script answers success after 50 ms: one queued failure followed
// by two calls gives a failure, then a success.
InitScript AdQualitySdk::NextScript() {
    std::lock_guard lock(_mutex);
    if (_scripts.empty()) return InitScript{};
    InitScript script = std::move(_scripts.front());
    _scripts.erase(_scripts.begin());
    return script;
}

void AdQualitySdk::Initialize(const std::string& appKey, const Configuration& configuration) {
    _recorder->Record("initialize",
                      {{"appKey", appKey},
                       {"testMode", configuration.TestMode()},
                       {"logLevel", static_cast<std::int32_t>(configuration.GetLogLevel())},
                       {"userId", configuration.UserId()},
                       {"hasListener", configuration.InitListener() != nullptr}},
                      {"appKey", "userId"});
    // The script is used up even if no listener is set. Throw is tested before the app key, while
    // NoAnswer is tested after it, so an empty key turns NoAnswer into a failure that is answered.
    InitScript script = NextScript();
    if (script.outcome == InitScript::Outcome::Throw) throw std::runtime_error(script.message);
    if (appKey.empty()) {
        script.outcome = InitScript::Outcome::Failure;
        script.error = InitError::IllegalAppKey;
        script.message = "The app key is empty";
    }
    std::shared_ptr<IInitListener> listener = configuration.InitListener();
    if (!listener || script.outcome == InitScript::Outcome::NoAnswer) return;
    // The job holds the listener by shared_ptr, so the listener outlives the caller's
    // configuration.
    _worker.Post(
        [this, listener, script] {
            // SuccessThenFailure passes both tests, so one job makes both calls in that order.
            if (script.outcome != InitScript::Outcome::Failure) {
                _recorder->Record("onInitSuccess");
                listener->OnInitSuccess();
            }
            if (script.outcome != InitScript::Outcome::Success) {
                _recorder->Record("onInitFailed", {{"error", std::string(EnumName(script.error))},
                                                   {"message", script.message}});
                listener->OnInitFailed(script.error, script.message);
            }
        },
        script.delay);
}

}  // namespace sdk::ad_quality
