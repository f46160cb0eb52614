#pragma once
// CallRecorder: what a stand-in library was asked to do, and what it answered. Every entry is kept in
// memory (for tests) and, when the recorder has a file system, appended as one JSON line
// {"seq":n,"kind":...,"name":...,<arguments>} to "<folder>/outbox/<service>.jsonl", so that a person can
// see what would have been sent. Arguments named as secret reach the file only as a short prefix.
// A failing write is reported once on the debug log; recording goes on in memory. Thread-safe.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/FileSystem.h"

namespace sdk::stand_in {

struct RecordedCall {
    std::string kind;  // "call" (into the library) or "callback" (out of it)
    std::string name;
    nlohmann::ordered_json arguments;  // an object
};

class CallRecorder {
  public:
    // No file system: memory only.
    explicit CallRecorder(std::string service,
                          std::shared_ptr<engine::platform::IFileSystem> fileSystem = nullptr,
                          std::string folder = {});
    CallRecorder(const CallRecorder&) = delete;
    CallRecorder& operator=(const CallRecorder&) = delete;

    void RecordCall(std::string name, nlohmann::ordered_json arguments = nlohmann::ordered_json::object(),
                    std::initializer_list<std::string_view> secretArguments = {});
    void RecordCallback(std::string name,
                        nlohmann::ordered_json arguments = nlohmann::ordered_json::object());

    std::vector<RecordedCall> Entries() const;
    // The calls into the library with that name, in order.
    std::vector<RecordedCall> Calls(std::string_view name) const;
    int CallCount(std::string_view name) const { return static_cast<int>(Calls(name).size()); }
    std::vector<RecordedCall> Callbacks(std::string_view name) const;
    void Clear();

    // "<folder>/outbox/<service>.jsonl"; empty without a file system.
    const std::string& OutboxPath() const { return _outboxPath; }
    // What a secret argument looks like in the outbox: its first 4 characters and "...".
    static std::string Abbreviate(std::string_view secret);

  private:
    void Record(std::string kind, std::string name, nlohmann::ordered_json arguments,
                std::initializer_list<std::string_view> secretArguments);
    void AppendLine(const nlohmann::ordered_json& line);

    std::string _service;
    std::shared_ptr<engine::platform::IFileSystem> _fileSystem;
    std::string _folder;
    std::string _outboxPath;
    mutable std::mutex _mutex;
    std::vector<RecordedCall> _entries;
    std::size_t _sequence = 0;
    bool _folderReady = false;
    bool _writeFailureReported = false;
};

}  // namespace sdk::stand_in
