#pragma once
// Logger: a small immutable value naming its owner's class. Calls on a disabled logger return at
// once; enabled calls go to LoggerManager, which filters by level and formats. Format overloads
// take one to eight arguments in composite format ("{0}", "{1:F2}"). No call ever throws: a
// template that does not format (malformed, an index without argument, a width or precision out
// of range) is logged as it stands.
//
// LogTrace and LogDebug log only in builds that define QMODULES_LOG_TRACE_AND_DEBUG (the CMake
// option PEGHERO_LOG_TRACE_AND_DEBUG); otherwise their calls compile to nothing. The switch is not
// named DEBUG, which would collide with the LogLevel enumerator.
//
// The name is interned once per distinct name, so making or copying a logger never allocates,
// whatever the name's length.
#include <string>
#include <string_view>

#include "engine/core/TypeName.h"
#include "value_logger/implementation/LoggerManager.h"

#pragma push_macro("DEBUG")
#undef DEBUG

namespace qmodules::value_logger {

class Logger {
  public:
    Logger() = default;
    Logger(std::string_view contextName, bool isEnabled)
        : _context(&LoggerManager::InternName(contextName)), _isEnabled(isEnabled) {}

    template <class T>
    static Logger GetLogger(bool isEnabled = true) {
        static const std::string& name = LoggerManager::InternName(engine::ShortTypeName<T>());
        return Logger(&name, isEnabled);
    }

    const std::string& Context() const { return *_context; }
    bool IsEnabled() const { return _isEnabled; }

#define QMODULES_LOGGER_FAMILY(Name, Level)                                                             \
    void Name(std::string_view message) const noexcept {                                                \
        if (_isEnabled) LoggerManager::Log(Level, message, *_context);                                  \
    }                                                                                                   \
    template <class A0, class... Args>                                                                  \
    requires(sizeof...(Args) < 8) void Name(std::string_view format, const A0& a0, const Args&... args) \
        const noexcept {                                                                                \
        if (_isEnabled) LoggerManager::Log(Level, format, *_context, a0, args...);                      \
    }

    QMODULES_LOGGER_FAMILY(LogInfo, LogLevel::INFO)
    QMODULES_LOGGER_FAMILY(LogWarning, LogLevel::WARN)
    QMODULES_LOGGER_FAMILY(LogError, LogLevel::ERROR)
    QMODULES_LOGGER_FAMILY(LogFatal, LogLevel::FATAL)
#ifdef QMODULES_LOG_TRACE_AND_DEBUG
    QMODULES_LOGGER_FAMILY(LogTrace, LogLevel::TRACE)
    QMODULES_LOGGER_FAMILY(LogDebug, LogLevel::DEBUG)
#else
    template <class... Args>
    void LogTrace(std::string_view, const Args&...) const noexcept {}
    template <class... Args>
    void LogDebug(std::string_view, const Args&...) const noexcept {}
#endif
#undef QMODULES_LOGGER_FAMILY

  private:
    Logger(const std::string* context, bool isEnabled) : _context(context), _isEnabled(isEnabled) {}

    static const std::string* NoName() {
        static const std::string empty;
        return &empty;
    }

    const std::string* _context = NoName();
    bool _isEnabled = false;
};

}  // namespace qmodules::value_logger

#pragma pop_macro("DEBUG")
