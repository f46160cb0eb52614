#include "recording/CallRecorder.h"

#include "engine/platform/UtcClock.h"

namespace sdk::recording {

std::string Redact(std::string_view secret) {
    constexpr std::size_t Shown = 4;
    if (secret.empty()) return {};
    return std::string(secret.substr(0, Shown)) + "...";
}

CallRecorder::CallRecorder(std::string service) : _service(std::move(service)) {}

CallRecorder::CallRecorder(std::string service, std::shared_ptr<engine::platform::IFileSystem> fileSystem,
                           std::string folder)
    : _service(std::move(service)), _fileSystem(std::move(fileSystem)) {
    if (_fileSystem && !folder.empty()) {
        _outboxFolder = folder + "/outbox";
        _outboxPath = _outboxFolder + "/" + _service + ".jsonl";
    }
}

void CallRecorder::ThrowIfScripted(const std::string& call) {
    std::string message;
    {
        std::lock_guard lock(_mutex);
        auto it = _scripted.find(call);
        if (it == _scripted.end() || it->second.first <= 0) return;
        message = it->second.second;
        if (--it->second.first == 0) _scripted.erase(it);
    }
    throw ServiceError(_service + "." + call + ": " + message);
}

void CallRecorder::Record(const std::string& call, nlohmann::ordered_json args,
                          std::initializer_list<const char*> secrets) {
    ThrowIfScripted(call);
    RecordedCall recorded{call, std::move(args), std::this_thread::get_id()};
    std::lock_guard lock(_mutex);
    if (!_outboxPath.empty()) AppendToOutbox(recorded, secrets);
    _calls.push_back(std::move(recorded));
}

void CallRecorder::AppendToOutbox(const RecordedCall& recorded, std::initializer_list<const char*> secrets) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["time"] = engine::platform::UtcClock::NowUnixMilliseconds();
    line["service"] = _service;
    line["call"] = recorded.call;
    line["args"] = recorded.args;
    for (const char* secret : secrets) {
        auto it = line["args"].find(secret);
        if (it != line["args"].end() && it->is_string()) *it = Redact(it->get<std::string>());
    }
    try {
        if (!_folderReady) {
            _fileSystem->CreateDirectories(_outboxFolder);
            _folderReady = true;
        }
        // Invalid UTF-8 in a name or a value is replaced rather than losing the line.
        _fileSystem->Append(
            _outboxPath, line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    } catch (const std::exception&) {
        ++_outboxFailures;
    }
}

void CallRecorder::FailNext(const std::string& call, int count, std::string message) {
    std::lock_guard lock(_mutex);
    if (count <= 0) {
        _scripted.erase(call);
        return;
    }
    _scripted[call] = {count, std::move(message)};
}

std::vector<RecordedCall> CallRecorder::Calls() const {
    std::lock_guard lock(_mutex);
    return _calls;
}

std::vector<std::string> CallRecorder::CallNames() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> names;
    names.reserve(_calls.size());
    for (const auto& c : _calls) names.push_back(c.call);
    return names;
}

std::vector<RecordedCall> CallRecorder::CallsOf(const std::string& call) const {
    std::lock_guard lock(_mutex);
    std::vector<RecordedCall> matching;
    for (const auto& c : _calls) {
        if (c.call == call) matching.push_back(c);
    }
    return matching;
}

void CallRecorder::Clear() {
    std::lock_guard lock(_mutex);
    _calls.clear();
}

int CallRecorder::OutboxFailures() const {
    std::lock_guard lock(_mutex);
    return _outboxFailures;
}

}  // namespace sdk::recording
