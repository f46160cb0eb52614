#pragma once
// Logger: a small immutable value naming its owner's class. Calls on a disabled logger return at
// once; enabled calls go to LoggerManager, which filters by level and formats. Format overloads
// take one to eight arguments in composite format ("{0}", "{1:F2}"); a format error is not
// raised: the entry then carries the unformatted template.
// LogTrace and LogDebug exist only in builds that define DEBUG.
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/TypeName.h"
#include "value_logger/implementation/LoggerManager.h"

namespace qmodules::value_logger {

class Logger {
  public:
    Logger() = default;
    Logger(std::string contextName, bool isEnabled)
        : _context(std::move(contextName)), _isEnabled(isEnabled) {}

    template <class T>
    static Logger GetLogger(bool isEnabled = true) {
        return Logger(engine::ShortTypeName<T>(), isEnabled);
    }

    const std::string& Context() const { return _context; }
    bool IsEnabled() const { return _isEnabled; }

#define QMODULES_LOGGER_FAMILY(Name, Level)                                                             \
    void Name(std::string_view message) const {                                                         \
        if (_isEnabled) LoggerManager::Log(Level, message, _context);                                   \
    }                                                                                                   \
    template <class A0, class... Args>                                                                  \
    requires(sizeof...(Args) < 8) void Name(std::string_view format, const A0& a0, const Args&... args) \
        const {                                                                                         \
        if (_isEnabled) LoggerManager::Log(Level, format, _context, a0, args...);                       \
    }

    QMODULES_LOGGER_FAMILY(LogInfo, LogLevel::INFO)
    QMODULES_LOGGER_FAMILY(LogWarning, LogLevel::WARN)
    QMODULES_LOGGER_FAMILY(LogError, LogLevel::ERROR)
    QMODULES_LOGGER_FAMILY(LogFatal, LogLevel::FATAL)
#ifdef DEBUG
    QMODULES_LOGGER_FAMILY(LogTrace, LogLevel::TRACE)
    QMODULES_LOGGER_FAMILY(LogDebug, LogLevel::DEBUG)
#else
    template <class... Args>
    void LogTrace(std::string_view, const Args&...) const {}
    template <class... Args>
    void LogDebug(std::string_view, const Args&...) const {}
#endif
#undef QMODULES_LOGGER_FAMILY

  private:
    std::string _context;
    bool _isEnabled = false;
};

}  // namespace qmodules::value_logger
