#pragma once
// CallRecorder: what a service stand-in would have sent. Every call into the stand-in (and every
// callback it makes) is kept in memory, in order, and, when an outbox is set, appended as one JSON
// line to the outbox file: {"seq":1,"time":<Unix ms>,"call":"<name>","args":{...}}.
//
// Secrets (app tokens, keys, device ids) are kept whole in memory, where tests can check them, and
// written to the outbox only as a short prefix (see Redact), at whatever depth of the arguments
// they are. A failing outbox write is reported once
// to the debug log and never reaches the caller. Safe from any thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/FileSystem.h"

namespace sdk::recording {

struct RecordedCall {
    std::uint64_t Sequence = 0;
    std::string Name;
    nlohmann::ordered_json Arguments;
};

class CallRecorder {
  public:
    // In memory only.
    CallRecorder() = default;
    // Also appends to `outboxPath` (its folder is created on the first write).
    CallRecorder(std::shared_ptr<engine::platform::IFileSystem> fileSystem, std::string outboxPath);

    // The outbox of a service in a data folder: "<dataFolder>/sdk_outbox/<service>.jsonl".
    static std::string OutboxPath(const std::string& dataFolder, std::string_view service);
    // What the outbox shows of a secret: its first 4 characters and "...", only "..." for one of 4
    // characters or fewer, and "" for "".
    static std::string Redact(std::string_view secret);

    // Records one call. The members named in `secrets`, in `arguments` or in any object nested in
    // them, are redacted in the outbox line: text as Redact shows it, any other value but null as
    // "...".
    void Record(std::string name, nlohmann::ordered_json arguments = nlohmann::ordered_json::object(),
                const std::vector<std::string>& secrets = {});

    std::vector<RecordedCall> Calls() const;
    // The calls named `name`, in order.
    std::vector<RecordedCall> Calls(std::string_view name) const;
    const std::string& Outbox() const { return _outboxPath; }

  private:
    mutable std::mutex _mutex;
    std::shared_ptr<engine::platform::IFileSystem> _fileSystem;
    std::string _outboxPath;
    bool _folderReady = false;
    bool _failureReported = false;
    std::uint64_t _sequence = 0;
    std::vector<RecordedCall> _calls;
};

}  // namespace sdk::recording
