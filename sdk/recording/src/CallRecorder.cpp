/*
 * Numbers each call, writes it to the outbox when there is one, and keeps it in memory. One mutex
 * guards the sequence, the flags and the list, and Record holds it through the file write, so
 * sequence numbers, outbox lines and the in-memory list share one order. Redaction works on a
 * copy, and a failed write does not stop the call from being kept.
 */
#include "sdk/recording/CallRecorder.h"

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
    // Without this an empty secret would show as "..." and look as if one had been given.
    if (secret.empty()) return {};
    return std::string(secret.substr(0, 4)) + "...";
}

void CallRecorder::Record(std::string name, nlohmann::ordered_json arguments,
                          const std::vector<std::string>& secrets) {
    std::lock_guard lock(_mutex);
    RecordedCall call{++_sequence, std::move(name), std::move(arguments)};
    if (_fileSystem && !_outboxPath.empty()) {
        // Copied so that redaction leaves the in-memory arguments whole.
        nlohmann::ordered_json shown = call.Arguments;
        for (const auto& key : secrets) {
            // Names that are absent are skipped, and so are values that are not strings, since
            // get_ref would throw on them.
            auto it = shown.find(key);
            if (it != shown.end() && it->is_string()) *it = Redact(it->get_ref<const std::string&>());
        }
        nlohmann::ordered_json line = {{"seq", call.Sequence},
                                       {"time", engine::platform::UtcClock::NowUnixMilliseconds()},
                                       {"call", call.Name},
                                       {"args", std::move(shown)}};
        try {
            // The flag is set only after the folder exists, so a failed creation is tried again by
            // the next call.
            if (!_folderReady) {
                _fileSystem->CreateDirectories(engine::platform::DirectoryOf(_outboxPath));
                _folderReady = true;
            }
            // The replace handler substitutes invalid UTF-8, where the default one would throw and
            // lose the line. Indent -1 keeps the JSON on a single line.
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
