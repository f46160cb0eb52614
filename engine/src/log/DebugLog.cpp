#include "engine/log/DebugLog.h"

#include <array>
#include <cstdio>
#include <memory>
#include <mutex>

namespace engine::log {
namespace {
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
DebugLog::Sink& CurrentSink() {
    static DebugLog::Sink sink;
    return sink;
}
bool g_quiet = false;
std::array<StackTraceMode, 4> g_modes{StackTraceMode::None, StackTraceMode::ScriptOnly, StackTraceMode::Full,
                                      StackTraceMode::Full};

void WriteStderr(const DebugLogEntry& entry) {
    static constexpr const char* kPrefix[] = {"", "warning: ", "error: ", "exception: "};
    if (g_quiet && entry.type == LogType::Log) return;
    std::fprintf(stderr, "%s%s\n", kPrefix[static_cast<int>(entry.type)], entry.message.c_str());
}
}  // namespace

void DebugLog::Write(LogType type, std::string_view message) {
    DebugLogEntry entry{type, std::string(message)};
    std::lock_guard lock(Mutex());
    if (CurrentSink()) {
        CurrentSink()(entry);
    } else {
        WriteStderr(entry);
    }
}

DebugLog::Sink DebugLog::SetSink(Sink sink) {
    std::lock_guard lock(Mutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void DebugLog::SetQuiet(bool quiet) {
    std::lock_guard lock(Mutex());
    g_quiet = quiet;
}

void DebugLog::SetStackTraceMode(LogType type, StackTraceMode mode) {
    std::lock_guard lock(Mutex());
    g_modes[static_cast<int>(type)] = mode;
}

StackTraceMode DebugLog::GetStackTraceMode(LogType type) {
    std::lock_guard lock(Mutex());
    return g_modes[static_cast<int>(type)];
}

struct ScopedLogCapture::State {
    mutable std::mutex mutex;
    std::vector<DebugLogEntry> entries;
};

ScopedLogCapture::ScopedLogCapture() : _state(new State) {
    State* state = _state;
    _previous = DebugLog::SetSink([state](const DebugLogEntry& e) {
        std::lock_guard lock(state->mutex);
        state->entries.push_back(e);
    });
}

ScopedLogCapture::~ScopedLogCapture() {
    DebugLog::SetSink(std::move(_previous));
    delete _state;
}

std::vector<DebugLogEntry> ScopedLogCapture::Entries() const {
    std::lock_guard lock(_state->mutex);
    return _state->entries;
}

bool ScopedLogCapture::Contains(LogType type, std::string_view fragment) const {
    std::lock_guard lock(_state->mutex);
    for (const auto& e : _state->entries) {
        if (e.type == type && e.message.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void ScopedLogCapture::Clear() {
    std::lock_guard lock(_state->mutex);
    _state->entries.clear();
}

}  // namespace engine::log
