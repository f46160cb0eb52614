#pragma once
// CallRecorder: what a stand-in client library would have sent. Every call is kept in memory (for
// tests) and, when the recorder has a file system and a folder, appended as one JSON line to
// "<folder>/outbox/<service>.jsonl", so that a person can see it:
//     {"time":1714521600000,"service":"product_analytics","call":"logEvent","args":{...}}
// Arguments named as secrets (keys, user ids) appear in the outbox only by their first 4
// characters; the in-memory copy keeps them whole. A failing outbox write is counted, never thrown:
// a library must not break its caller for want of a log.
//
// Scripted failures: FailNext(call, n, message) makes the next n calls of that name throw
// ServiceError before they have any effect.
//
// Thread-safe: calls may come from the main thread and from the library's own workers.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/platform/FileSystem.h"

namespace sdk::recording {

// The error a stand-in library raises for a scripted failure.
class ServiceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct RecordedCall {
    std::string call;
    nlohmann::ordered_json args;
    std::thread::id thread;
};

// What an outbox line shows of a secret: its first 4 characters and "...", or "" for "".
std::string Redact(std::string_view secret);

class CallRecorder {
  public:
    // In memory only.
    explicit CallRecorder(std::string service);
    // Also appended to "<folder>/outbox/<service>.jsonl" through `fileSystem`.
    CallRecorder(std::string service, std::shared_ptr<engine::platform::IFileSystem> fileSystem,
                 std::string folder);
    CallRecorder(const CallRecorder&) = delete;
    CallRecorder& operator=(const CallRecorder&) = delete;

    // Throws the scripted failure of `call`, if one is due; otherwise records it. `secrets` name
    // members of `args` that the outbox shows redacted.
    void Record(const std::string& call, nlohmann::ordered_json args = nlohmann::ordered_json::object(),
                std::initializer_list<const char*> secrets = {});
    // Throws the scripted failure of `call`, if one is due, and records nothing.
    void ThrowIfScripted(const std::string& call);
    void FailNext(const std::string& call, int count, std::string message = "scripted failure");

    std::vector<RecordedCall> Calls() const;
    // The names of the recorded calls, in order.
    std::vector<std::string> CallNames() const;
    // The recorded calls of that name, in order.
    std::vector<RecordedCall> CallsOf(const std::string& call) const;
    void Clear();

    const std::string& Service() const { return _service; }
    // "" when the recorder keeps no outbox.
    const std::string& OutboxPath() const { return _outboxPath; }
    int OutboxFailures() const;

  private:
    void AppendToOutbox(const RecordedCall& recorded, std::initializer_list<const char*> secrets);

    std::string _service;
    std::shared_ptr<engine::platform::IFileSystem> _fileSystem;
    std::string _outboxFolder;
    std::string _outboxPath;

    mutable std::mutex _mutex;
    std::vector<RecordedCall> _calls;
    std::map<std::string, std::pair<int, std::string>> _scripted;
    int _outboxFailures = 0;
    bool _folderReady = false;
};

}  // namespace sdk::recording
