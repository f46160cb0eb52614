/*
 * Sends each log entry, under one process-wide mutex, to the installed sink or, when there is
 * none, to stderr, where control characters are escaped before colour tags are turned into
 * terminal sequences. ScopedLogCapture takes over the sink for its lifetime and puts the former
 * one back when destroyed, so nested captures must end in reverse order. A sink runs while the
 * mutex is held and must not call back into DebugLog, since the mutex is not recursive.
 */
#include "engine/log/DebugLog.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

namespace engine::log {
namespace {
// Built on first use, so logging from another file's static initialiser finds it ready.
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
DebugLog::Sink& CurrentSink() {
    static DebugLog::Sink sink;
    return sink;
}
bool g_quiet = false;
// Indexed by the value of LogType, as kPrefix is: a new or reordered log type must be matched in
// both.
std::array<StackTraceMode, 4> g_modes{StackTraceMode::None, StackTraceMode::ScriptOnly, StackTraceMode::Full,
                                      StackTraceMode::Full};

// Runs with the mutex held, which guards g_quiet. Quiet drops plain logs only, and has no effect
// on a sink.
void WriteStderr(const DebugLogEntry& entry) {
    static constexpr const char* kPrefix[] = {"", "warning: ", "error: ", "exception: "};
    if (g_quiet && entry.type == LogType::Log) return;
    // Asked at every line: stderr may be redirected while the process runs.
    const bool colour = ::isatty(STDERR_FILENO) == 1 && !std::getenv("NO_COLOR");
    // Escaping comes first: the other way round it would also escape the colour sequences that
    // RenderRichText adds.
    std::fprintf(stderr, "%s%s\n", kPrefix[static_cast<int>(entry.type)],
                 RenderRichText(EscapeControlCharacters(entry.message), colour).c_str());
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Rgb {
    int r, g, b;
};

// "<color=#RRGGBB>" or "<color=#RRGGBBAA>" at the start of `text`: the colour and the tag's length.
std::optional<std::pair<Rgb, std::size_t>> OpeningTag(std::string_view text) {
    constexpr std::string_view kOpen = "<color=#";
    if (text.substr(0, kOpen.size()) != kOpen) return std::nullopt;
    std::size_t digits = 0;
    while (kOpen.size() + digits < text.size() && HexDigit(text[kOpen.size() + digits]) >= 0) ++digits;
    const std::size_t end = kOpen.size() + digits;
    // For "<color=#ff8000>" the prefix is 8 long and 6 digits follow, so end is 14 and the tag's
    // length 15; the colour is 255, 128, 0. Alpha digits are accepted but dropped.
    if ((digits != 6 && digits != 8) || end >= text.size() || text[end] != '>') return std::nullopt;
    auto byte = [&](std::size_t i) {
        return HexDigit(text[kOpen.size() + i]) * 16 + HexDigit(text[kOpen.size() + i + 1]);
    };
    return std::make_pair(Rgb{byte(0), byte(2), byte(4)}, end + 1);
}

std::string Foreground(const Rgb& c) {
    return "\x1b[38;2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b) + "m";
}
}  // namespace

// Valid tags are removed even without colour; malformed ones, and a closing tag with nothing open,
// stay as text.
std::string RenderRichText(std::string_view message, bool colour) {
    constexpr std::string_view kClose = "</color>";
    std::string out;
    out.reserve(message.size() + 16);
    std::vector<Rgb> open;
    for (std::size_t i = 0; i < message.size();) {
        if (message[i] == '<') {
            if (auto tag = OpeningTag(message.substr(i))) {
                open.push_back(tag->first);
                if (colour) out += Foreground(tag->first);
                i += tag->second;
                continue;
            }
            if (message.substr(i, kClose.size()) == kClose && !open.empty()) {
                open.pop_back();
                // Terminals do not nest colours, so closing an inner tag must set the outer colour
                // again.
                if (colour) out += open.empty() ? std::string("\x1b[39m") : Foreground(open.back());
                i += kClose.size();
                continue;
            }
        }
        out.push_back(message[i++]);
    }
    if (colour && !open.empty()) out += "\x1b[39m";
    return out;
}

std::string EscapeControlCharacters(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the range test
        // below.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 0x20 && u != 0x7f) || u == '\t') {
            out.push_back(c);
        } else if (u == '\n') {
            out += "\\n";
        } else if (u == '\r') {
            out += "\\r";
        } else {
            out += "\\x";
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        }
    }
    return out;
}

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

// Has its own mutex because readers do not hold the log's.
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
    // The sink goes back first: SetSink waits for any Write in progress, so no thread can still be
    // using the state when it is deleted.
    DebugLog::SetSink(std::move(_previous));
    delete _state;
}

std::vector<DebugLogEntry> ScopedLogCapture::Entries() const {
    std::lock_guard lock(_state->mutex);
    return _state->entries;
}

// An empty fragment matches any entry of the type.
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
