#pragma once
// The engine's debug log: one process-wide destination for plain messages, warnings, errors and
// exception reports. The default sink writes to stderr, with the messages' rich-text colour markup
// shown as colour when stderr is a terminal (and NO_COLOR is not set) and as plain text otherwise;
// tests install a capturing sink, which receives the messages as written.
// Thread-safe: any thread may log; the sink is called under the log's lock.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class LogType : int { Log = 0, Warning = 1, Error = 2, Exception = 3 };

// How much of a stack trace a message kind carries (stored for the settings that choose it).
enum class StackTraceMode : int { None = 0, ScriptOnly = 1, Full = 2 };

struct DebugLogEntry {
    LogType type;
    std::string message;
};

class DebugLog {
  public:
    using Sink = std::function<void(const DebugLogEntry&)>;

    static void Log(std::string_view message) { Write(LogType::Log, message); }
    static void Warning(std::string_view message) { Write(LogType::Warning, message); }
    static void Error(std::string_view message) { Write(LogType::Error, message); }
    static void Exception(std::string_view message) { Write(LogType::Exception, message); }
    static void Write(LogType type, std::string_view message);

    // Replaces the sink; an empty function restores the stderr sink. Returns the previous one.
    static Sink SetSink(Sink sink);
    // Hides plain messages on the default sink (warnings and errors still show).
    static void SetQuiet(bool quiet);

    static void SetStackTraceMode(LogType type, StackTraceMode mode);
    static StackTraceMode GetStackTraceMode(LogType type);
};

// The colour markup "<color=#RRGGBB>text</color>" (also #RRGGBBAA; the alpha is ignored) as a
// terminal shows it: 24-bit colour escapes when `colour` is true, nested colours restored at their
// close, the plain text when false. Any other text, other tags included, stays as it is.
std::string RenderRichText(std::string_view message, bool colour);

// `text` with its control characters made visible: "\n", "\r" and "\xHH" for the others below
// 0x20 and for 0x7F; a tab stays as it is, and so does everything else.
std::string EscapeControlCharacters(std::string_view text);

// Captures every entry while alive; restores the previous sink when destroyed.
class ScopedLogCapture {
  public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    std::vector<DebugLogEntry> Entries() const;
    bool Contains(LogType type, std::string_view fragment) const;
    void Clear();

  private:
    DebugLog::Sink _previous;
    struct State;
    State* _state;
};

}  // namespace engine::log
