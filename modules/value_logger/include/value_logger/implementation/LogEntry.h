#pragma once
#include <chrono>
#include <string>

#include "value_logger/api/LogLevel.h"

namespace qmodules::value_logger {

// One formatted log line with its level, time and logger name. Its text form is `Log`.
struct LogEntry {
    LogLevel Level;
    std::chrono::system_clock::time_point Timestamp;
    std::string Log;
    std::string Context;
    const std::string& ToString() const { return Log; }
};

}  // namespace qmodules::value_logger
