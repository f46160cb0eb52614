#pragma once
// The logger's static back end: filters by the settings' minimal level, formats the line
// "[yyyy-MM-dd HH:mm:ss] - LEVEL - Context - message" in UTC and hands a LogEntry to the sink.
// The sink produces no output; tests observe entries through SetEntryObserver. Safe from any
// thread: settings are written at start-up, the observer under a lock; an enabled call takes no
// process-wide lock (the level and the clock are atomics). No call throws: an entry whose template
// or arguments do not format carries the template as it stands, and a failure past that (out of
// memory) drops the entry.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "value_logger/api/LoggerSettings.h"
#include "value_logger/implementation/CompositeFormat.h"
#include "value_logger/implementation/LogEntry.h"

namespace qmodules::value_logger {

class LoggerManager {
  public:
    using Clock = std::chrono::system_clock::time_point (*)();
    using EntryObserver = std::function<void(LogLevel, const LogEntry&)>;

    static void Log(LogLevel level, std::string_view message, std::string_view context) noexcept;
    template <class... Args>
    static void Log(LogLevel level, std::string_view format, std::string_view context,
                    const Args&... args) noexcept {
        if (!ShouldProcessLog(level)) return;
        try {
            LogFormatted(level, format, context, {MakeFormatArg(args)...});
        } catch (...) {
            // An argument that cannot be printed: the template as it stands.
            Log(level, format, context);
        }
    }

    // The one stored copy of a logger name; the same name always gives the same string, which
    // lives as long as the process. Takes a lock: for making loggers, not for logging.
    static const std::string& InternName(std::string_view name);

    // The sink: receives every entry that passed the filter.
    static void ProcessLogEntry(LogLevel level, const LogEntry& logEntry);
    static void ResetStaticState();
    static bool ShouldProcessLog(LogLevel level) noexcept;

    // Test seams. A null clock is the system's.
    static EntryObserver SetEntryObserver(EntryObserver observer);
    static void SetClock(Clock clock);
    static void SetSettings(std::shared_ptr<LoggerSettings> settings);
    static std::shared_ptr<LoggerSettings> Settings();

  private:
    static void LogFormatted(LogLevel level, std::string_view format, std::string_view context,
                             const std::vector<FormatArg>& args);
    static void Emit(LogLevel level, std::chrono::system_clock::time_point timestamp,
                     const std::string& builder, std::string_view context);
    static void AppendMetadata(std::string& builder, LogLevel level, std::string_view context,
                               std::chrono::system_clock::time_point timestamp);
    static std::chrono::system_clock::time_point GetTimestamp() noexcept;
    static void ApplySettings();
    static void StoreSettings(std::shared_ptr<LoggerSettings> settings);
};

}  // namespace qmodules::value_logger
