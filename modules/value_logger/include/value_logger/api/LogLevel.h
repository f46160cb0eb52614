#pragma once
#include <string_view>

// A build may define DEBUG as a macro; the enumerator keeps its given name all the same.
#pragma push_macro("DEBUG")
#undef DEBUG

namespace qmodules::value_logger {

// Stored as a 32-bit integer in the logger settings.
enum class LogLevel : int { TRACE = 0, DEBUG = 1, INFO = 2, WARN = 3, ERROR = 4, FATAL = 5 };

std::string_view EnumName(LogLevel level);

}  // namespace qmodules::value_logger

#pragma pop_macro("DEBUG")
