#pragma once
#include <string_view>

namespace qmodules::value_logger {

// Stored as a 32-bit integer in the logger settings.
enum class LogLevel : int { TRACE = 0, DEBUG = 1, INFO = 2, WARN = 3, ERROR = 4, FATAL = 5 };

std::string_view EnumName(LogLevel level);

}  // namespace qmodules::value_logger
