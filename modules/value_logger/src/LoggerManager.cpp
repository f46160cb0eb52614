/*
 * Filters log calls by level, builds one line per entry and hands it to an observer if one is set.
 * Log and LogFormatted both take a timestamp, write the prefix into a per-thread buffer, add the
 * message and go through Emit to ProcessLogEntry. Log checks the level itself, while LogFormatted
 * leaves that to its caller. Settings, observer, clock and logger names live in one process-wide
 * state, guarded by two mutexes and some atomics. The first level check or SetSettings call loads
 * the stored settings.
 */
#include "value_logger/implementation/LoggerManager.h"

#include <atomic>
#include <mutex>
#include <set>

#include "engine/assets/EmbeddedFiles.h"

namespace qmodules::value_logger {
namespace {
struct ManagerState {
    // Guards `settings` and `observer`. The atomics below are read without it, so a filtered call
    // or one with no observer stays cheap.
    std::mutex mutex;
    std::shared_ptr<LoggerSettings> settings;
    LoggerManager::EntryObserver observer;
    // Mirrors whether `observer` is set, so that ProcessLogEntry can skip the lock.
    std::atomic<bool> hasObserver{false};
    std::atomic<LoggerManager::Clock> clock{nullptr};
    // A copy of the settings' MinimalLogLevel, kept in step by StoreSettings.
    std::atomic<int> minimalLevel{static_cast<int>(LogLevel::INFO)};
    std::mutex namesMutex;
    // std::less<> allows a lookup by string_view without building a string first.
    std::set<std::string, std::less<>> names;  // nodes never move: references stay valid
};

// Built on first use, which C++ makes thread-safe, so loggers created during static initialisation
// find it ready.
ManagerState& State() {
    static ManagerState state;
    return state;
}

// The builder pool: one reusable buffer per thread.
std::string& Builder() {
    // clear() keeps the capacity, so later lines seldom allocate. A second call on the same thread
    // empties the same string: finish with one line before starting the next.
    thread_local std::string builder;
    builder.clear();
    return builder;
}

std::once_flag g_firstUse;
void EnsureInitialised() noexcept {
    try {
        std::call_once(g_firstUse, [] { LoggerManager::ResetStaticState(); });
    } catch (...) {
        // Settings that cannot be loaded leave the defaults; the next call tries again.
    }
}
}  // namespace

std::string_view EnumName(LogLevel level) {
    switch (level) {
        case LogLevel::TRACE:
            return "TRACE";
        case LogLevel::DEBUG:
            return "DEBUG";
        case LogLevel::INFO:
            return "INFO";
        case LogLevel::WARN:
            return "WARN";
        case LogLevel::ERROR:
            return "ERROR";
        case LogLevel::FATAL:
            return "FATAL";
    }
    // Reached by a value cast from a number that matches no level.
    return "";
}

void LoggerSettings::Deserialize(const nlohmann::json& fields) {
    // ReadField works on an int here, so each enum makes a round trip through one. It starts from
    // the current value, which stays in place if the field is not filled.
    auto readMode = [&](const char* name, engine::log::StackTraceMode& out) {
        int v = static_cast<int>(out);
        engine::assets::ReadField(fields, name, v);
        out = static_cast<engine::log::StackTraceMode>(v);
    };
    int level = static_cast<int>(MinimalLogLevel);
    engine::assets::ReadField(fields, "MinimalLogLevel", level);
    MinimalLogLevel = static_cast<LogLevel>(level);
    readMode("LogStackTraceLogType", LogStackTraceLogType);
    readMode("WarnStackTraceLogType", WarnStackTraceLogType);
    readMode("ErrorStackTraceLogType", ErrorStackTraceLogType);
    readMode("FatalStackTraceLogType", FatalStackTraceLogType);
}

// Returns null both when there is no resource and when its text cannot be parsed; only the second
// is reported as an error.
std::shared_ptr<LoggerSettings> LoggerSettings::Load() {
    auto text = engine::assets::TextResources::Load(SETTINGS_RESOURCE_PATH);
    if (!text) return nullptr;
    try {
        auto settings = std::make_shared<LoggerSettings>();
        settings->Deserialize(nlohmann::json::parse(*text));
        return settings;
    } catch (const std::exception& e) {
        engine::log::DebugLog::Error(std::string("ValueLogger/Settings is unreadable: ") + e.what());
        return nullptr;
    }
}

void LoggerManager::ResetStaticState() {
    // Goes straight to StoreSettings: SetSettings would enter the same call_once again from inside
    // the first use and never return.
    StoreSettings(LoggerSettings::Load());
    ApplySettings();
}

void LoggerManager::ApplySettings() {
    auto settings = Settings();
    // Without settings the stack trace modes stay as they are.
    if (!settings) return;
    using engine::log::DebugLog;
    using engine::log::LogType;
    DebugLog::SetStackTraceMode(LogType::Log, settings->LogStackTraceLogType);
    DebugLog::SetStackTraceMode(LogType::Warning, settings->WarnStackTraceLogType);
    DebugLog::SetStackTraceMode(LogType::Error, settings->ErrorStackTraceLogType);
    DebugLog::SetStackTraceMode(LogType::Exception, settings->FatalStackTraceLogType);
}

void LoggerManager::SetSettings(std::shared_ptr<LoggerSettings> settings) {
    // The first use's loading of the shipped settings must not overwrite these later.
    EnsureInitialised();
    // Replaces the stored settings and the minimal level; the stack trace modes change only
    // through ApplySettings.
    StoreSettings(std::move(settings));
}

void LoggerManager::StoreSettings(std::shared_ptr<LoggerSettings> settings) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Without settings the minimal level is INFO, the settings' own default.
    s.minimalLevel = static_cast<int>(settings ? settings->MinimalLogLevel : LogLevel::INFO);
    // The level was read first because this move empties the pointer.
    s.settings = std::move(settings);
}

// Returns a shared copy, so the caller's settings stay alive even if another thread replaces them.
std::shared_ptr<LoggerSettings> LoggerManager::Settings() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.settings;
}

// Equal names give the same address, and nothing here erases a name, so callers may keep the
// reference.
const std::string& LoggerManager::InternName(std::string_view name) {
    auto& s = State();
    std::lock_guard lock(s.namesMutex);
    auto it = s.names.find(name);
    if (it == s.names.end()) it = s.names.emplace(name).first;
    return *it;
}

bool LoggerManager::ShouldProcessLog(LogLevel level) noexcept {
    EnsureInitialised();
    // Compares the numeric values, so the levels must be numbered in rising severity. Relaxed
    // order is enough, as no other data is read on the strength of this number.
    return static_cast<int>(level) >= State().minimalLevel.load(std::memory_order_relaxed);
}

std::chrono::system_clock::time_point LoggerManager::GetTimestamp() noexcept {
    // A null clock means the system clock.
    if (Clock clock = State().clock.load(std::memory_order_acquire)) return clock();
    return std::chrono::system_clock::now();
}

void LoggerManager::SetClock(Clock clock) {
    State().clock.store(clock, std::memory_order_release);
}

LoggerManager::EntryObserver LoggerManager::SetEntryObserver(EntryObserver observer) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto previous = std::move(s.observer);
    s.observer = std::move(observer);
    // Set under the lock so that flag and observer change together. The previous observer is
    // returned for a caller that wants to restore it.
    s.hasObserver = static_cast<bool>(s.observer);
    return previous;
}

// Writes, for example, "[2025-03-14 09:26:53] - INFO - FlowTracker - ".
void LoggerManager::AppendMetadata(std::string& builder, LogLevel level, std::string_view context,
                                   std::chrono::system_clock::time_point timestamp) {
    builder += '[';
    builder += FormatDateTime(timestamp, "yyyy-MM-dd HH:mm:ss");
    builder += "] - ";
    builder += EnumName(level);
    builder += " - ";
    builder += context;
    builder += " - ";
}

// The message is added as it is, so braces in it have no meaning.
void LoggerManager::Log(LogLevel level, std::string_view message, std::string_view context) noexcept {
    if (!ShouldProcessLog(level)) return;
    try {
        auto timestamp = GetTimestamp();
        std::string& builder = Builder();
        AppendMetadata(builder, level, context, timestamp);
        builder += message;
        Emit(level, timestamp, builder, context);
    } catch (...) {
        // Out of memory, or an observer that threw: the entry is dropped, the caller goes on.
    }
}

void LoggerManager::LogFormatted(LogLevel level, std::string_view format, std::string_view context,
                                 const std::vector<FormatArg>& args) {
    auto timestamp = GetTimestamp();
    std::string& builder = Builder();
    AppendMetadata(builder, level, context, timestamp);
    try {
        // Appends nothing when it throws, so the fallback below follows the prefix directly. Other
        // exceptions pass on to the caller.
        AppendComposite(builder, format, args);
    } catch (const FormatError&) {
        // A bad template must not fail the calling service: log it as it stands.
        builder += format;
    }
    Emit(level, timestamp, builder, context);
}

void LoggerManager::Emit(LogLevel level, std::chrono::system_clock::time_point timestamp,
                         const std::string& builder, std::string_view context) {
    LogEntry entry{level, timestamp, builder, std::string(context)};
    ProcessLogEntry(level, entry);
}

void LoggerManager::ProcessLogEntry(LogLevel level, const LogEntry& logEntry) {
    // No destination in this system; an observer sees the entries in tests.
    auto& s = State();
    if (!s.hasObserver.load(std::memory_order_acquire)) return;
    EntryObserver observer;
    {
        std::lock_guard lock(s.mutex);
        // Copied so that it runs outside the lock: an observer may then log or change the settings
        // without a deadlock.
        observer = s.observer;
    }
    // It may have been removed between the flag check and the lock.
    if (observer) observer(level, logEntry);
}

}  // namespace qmodules::value_logger
