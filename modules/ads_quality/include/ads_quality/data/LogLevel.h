#pragma once
// The ad-quality module's log levels (not the logger's): the library's level for its own messages.
#include <cstdint>
#include <string_view>

namespace qmodules::ads_quality {

enum class LogLevel : std::int32_t { Error = 0, Warning = 1, Info = 2, Debug = 3, Verbose = 4 };
std::string_view EnumName(LogLevel level);

}  // namespace qmodules::ads_quality
