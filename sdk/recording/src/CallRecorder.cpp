#include "sdk/recording/CallRecorder.h"

#include <algorithm>
#include <exception>

#include "engine/log/DebugLog.h"
#include "engine/platform/UtcClock.h"

namespace sdk::recording {

CallRecorder::CallRecorder(std::shared_ptr<engine::platform::IFileSystem> fileSystem, std::string outboxPath)
    : _fileSystem(std::move(fileSystem)), _outboxPath(std::move(outboxPath)) {}

std::string CallRecorder::OutboxPath(const std::string& dataFolder, std::string_view service) {
    return dataFolder + "/sdk_outbox/" + std::string(service) + ".jsonl";
}

std::string CallRecorder::Redact(std::string_view secret) {
    if (secret.empty()) return {};
    // A prefix of a short secret would be most or all of it.
    if (secret.size() <= 4) return "...";
    return std::string(secret.substr(0, 4)) + "...";
}

namespace {
// Cuts the members named in `secrets` wherever they are nested. A secret that is not text (a
// number, an object of fields) has no prefix worth showing and is cut whole.
void RedactIn(nlohmann::ordered_json& value, const std::vector<std::string>& secrets) {
    if (value.is_array()) {
        for (auto& item : value) RedactIn(item, secrets);
        return;
    }
    if (!value.is_object()) return;
    for (auto& [key, member] : value.items()) {
        if (std::find(secrets.begin(), secrets.end(), key) == secrets.end()) {
            RedactIn(member, secrets);
        } else if (member.is_string()) {
            member = CallRecorder::Redact(member.get_ref<const std::string&>());
        } else if (!member.is_null()) {
            member = "...";
        }
    }
}
}  // namespace

void CallRecorder::Record(std::string name, nlohmann::ordered_json arguments,
                          const std::vector<std::string>& secrets) {
    std::lock_guard lock(_mutex);
    RecordedCall call{++_sequence, std::move(name), std::move(arguments)};
    if (_fileSystem && !_outboxPath.empty()) {
        nlohmann::ordered_json shown = call.Arguments;
        RedactIn(shown, secrets);
        nlohmann::ordered_json line = {{"seq", call.Sequence},
                                       {"time", engine::platform::UtcClock::NowUnixMilliseconds()},
                                       {"call", call.Name},
                                       {"args", std::move(shown)}};
        try {
            if (!_folderReady) {
                _fileSystem->CreateDirectories(engine::platform::DirectoryOf(_outboxPath));
                _folderReady = true;
            }
            _fileSystem->Append(
                _outboxPath,
                line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
        } catch (const std::exception& e) {
            if (!_failureReported) {
                _failureReported = true;
                engine::log::DebugLog::Warning("Outbox " + _outboxPath + " cannot be written: " + e.what());
            }
        }
    }
    _calls.push_back(std::move(call));
}

std::vector<RecordedCall> CallRecorder::Calls() const {
    std::lock_guard lock(_mutex);
    // Returns a copy made under the lock, so callers can iterate while other threads record.
    return _calls;
}

std::vector<RecordedCall> CallRecorder::Calls(std::string_view name) const {
    std::lock_guard lock(_mutex);
    std::vector<RecordedCall> matching;
    for (const auto& call : _calls) {
        if (call.Name == name) matching.push_back(call);
    }
    return matching;
}

}  // namespace sdk::recording
