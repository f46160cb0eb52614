/*
 * Keeps a numbered history of named calls and callbacks in memory and, when given a file system,
 * also appends each one as a JSON line to an outbox file. Both public recording methods go through
 * Record, which writes the line and then stores the entry under one mutex, so file order, sequence
 * numbers and memory order agree. Strings marked secret are shortened in the file only; the
 * queries return copies that hold the full values.
 */
#include "stand_in/CallRecorder.h"

#include <algorithm>

#include "engine/log/DebugLog.h"

namespace sdk::stand_in {

CallRecorder::CallRecorder(std::string service, std::shared_ptr<engine::platform::IFileSystem> fileSystem,
                           std::string folder)
    : _service(std::move(service)), _fileSystem(std::move(fileSystem)), _folder(std::move(folder)) {
    // Without a file system recording is in memory only. Trailing slashes are removed first, so
    // "/data/" and "/data" lead to the same outbox path, while the size check leaves a bare "/" as
    // it is.
    if (_fileSystem) {
        while (_folder.size() > 1 && _folder.back() == '/') _folder.pop_back();
        _outboxPath = _folder + "/outbox/" + _service + ".jsonl";
    }
}

std::string CallRecorder::Abbreviate(std::string_view secret) {
    return std::string(secret.substr(0, 4)) + "...";
}

void CallRecorder::RecordCall(std::string name, nlohmann::ordered_json arguments,
                              std::initializer_list<std::string_view> secretArguments) {
    Record("call", std::move(name), std::move(arguments), secretArguments);
}

void CallRecorder::RecordCallback(std::string name, nlohmann::ordered_json arguments) {
    Record("callback", std::move(name), std::move(arguments), {});
}

void CallRecorder::Record(std::string kind, std::string name, nlohmann::ordered_json arguments,
                          std::initializer_list<std::string_view> secretArguments) {
    // Anything but an object, null included, becomes an empty object, because the loop below needs
    // named arguments.
    if (!arguments.is_object()) arguments = nlohmann::ordered_json::object();
    std::lock_guard lock(_mutex);
    ++_sequence;
    if (_fileSystem) {
        nlohmann::ordered_json line = {{"seq", _sequence}, {"kind", kind}, {"name", name}};
        for (const auto& [key, value] : arguments.items()) {
            const bool secret =
                std::find(secretArguments.begin(), secretArguments.end(), key) != secretArguments.end();
            line[key] = secret && value.is_string()
                            ? nlohmann::ordered_json(Abbreviate(value.get<std::string>()))
                            : value;
        }
        AppendLine(line);
    }
    // The moves must come last, since the outbox line above is built from the same three values.
    _entries.push_back({std::move(kind), std::move(name), std::move(arguments)});
}

// Expects a non-null _fileSystem and _mutex held by the caller, as it changes both flags without
// locking.
void CallRecorder::AppendLine(const nlohmann::ordered_json& line) {
    try {
        if (!_folderReady) {
            _fileSystem->CreateDirectories(_folder + "/outbox");
            // Set only once the directories exist, so a throw above makes the next record try
            // again.
            _folderReady = true;
        }
        // Invalid UTF-8 in an argument is replaced rather than failing the record.
        _fileSystem->Append(
            _outboxPath, line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    } catch (const std::exception& e) {
        // The exception ends here, so Record still stores its entry; later failures stay silent.
        if (!_writeFailureReported) {
            _writeFailureReported = true;
            engine::log::DebugLog::Warning("The " + _service + " stand-in cannot write its outbox (" +
                                           e.what() + "); its calls are kept in memory only");
        }
    }
}

std::vector<RecordedCall> CallRecorder::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

std::vector<RecordedCall> CallRecorder::Calls(std::string_view name) const {
    std::vector<RecordedCall> found;
    std::lock_guard lock(_mutex);
    for (const auto& e : _entries) {
        if (e.kind == "call" && e.name == name) found.push_back(e);
    }
    return found;
}

std::vector<RecordedCall> CallRecorder::Callbacks(std::string_view name) const {
    std::vector<RecordedCall> found;
    std::lock_guard lock(_mutex);
    for (const auto& e : _entries) {
        if (e.kind == "callback" && e.name == name) found.push_back(e);
    }
    return found;
}

void CallRecorder::Clear() {
    std::lock_guard lock(_mutex);
    // The sequence is not reset, so numbers in the outbox keep rising after a clear.
    _entries.clear();
}

}  // namespace sdk::stand_in
