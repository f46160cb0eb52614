#pragma once
// The logger's static back end: filters by the settings' minimal level, formats the line
// "[yyyy-MM-dd HH:mm:ss] - LEVEL - Context - message" in UTC and hands a LogEntry to the sink.
// The sink produces no output; tests observe entries through SetEntryObserver. Safe from any
// thread: settings are written at start-up, the observer under a lock.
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
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using EntryObserver = std::function<void(LogLevel, const LogEntry&)>;

    static void Log(LogLevel level, std::string_view message, std::string_view context);
    template <class... Args>
    static void Log(LogLevel level, std::string_view format, std::string_view context, const Args&... args) {
        if (!ShouldProcessLog(level)) return;
        LogFormatted(level, format, context, {MakeFormatArg(args)...});
    }

    // The sink: receives every entry that passed the filter.
    static void ProcessLogEntry(LogLevel level, const LogEntry& logEntry);
    static void ResetStaticState();
    static bool ShouldProcessLog(LogLevel level);

    // Test seams.
    static EntryObserver SetEntryObserver(EntryObserver observer);
    static void SetClock(Clock clock);
    static void SetSettings(std::shared_ptr<LoggerSettings> settings);
    static std::shared_ptr<LoggerSettings> Settings();

  private:
    static void LogFormatted(LogLevel level, std::string_view format, std::string_view context,
                             const std::vector<FormatArg>& args);
    static void Emit(LogLevel level, std::chrono::system_clock::time_point timestamp, std::string& builder,
                     std::string_view context);
    static void AppendMetadata(std::string& builder, LogLevel level, std::string_view context,
                               std::chrono::system_clock::time_point timestamp);
    static std::chrono::system_clock::time_point GetTimestamp();
    static void ApplySettings();
};

}  // namespace qmodules::value_logger
