/*
 * Installs an observer on the module loggers for the object's lifetime and stores each reported
 * entry as one line of text. Lines hands out a copy taken under the lock, and the searches work on
 * that copy, so logging can go on meanwhile.
 */
#pragma once
// Every entry of the module loggers while alive, as "<LEVEL> <Context>: <message>", from any thread.
#include <mutex>
#include <string>
#include <vector>

#include "value_logger/implementation/LoggerManager.h"

namespace module_testkit {

class LogCapture {
  public:
    LogCapture() {
        qmodules::value_logger::LoggerManager::SetEntryObserver(
            [this](qmodules::value_logger::LogLevel level, const qmodules::value_logger::LogEntry& e) {
                const std::string marker = e.Context + " - ";
                auto at = e.Log.find(marker);
                // Text such as "... Store - saved" with context "Store" becomes "saved"; without
                // the marker the whole text is kept.
                std::string message = at == std::string::npos ? e.Log : e.Log.substr(at + marker.size());
                std::lock_guard lock(_mutex);
                _lines.push_back(std::string(qmodules::value_logger::EnumName(level)) + " " + e.Context +
                                 ": " + message);
            });
    }
    // The observer captures this object, which is also why copying is ruled out.
    ~LogCapture() { qmodules::value_logger::LoggerManager::SetEntryObserver(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    // Lines that contain `fragment`.
    int Count(const std::string& fragment) const {
        int n = 0;
        // A line counts once, however often it contains the fragment.
        for (const auto& line : Lines()) n += line.find(fragment) != std::string::npos;
        return n;
    }
    bool Has(const std::string& fragment) const { return Count(fragment) > 0; }
    void Clear() {
        std::lock_guard lock(_mutex);
        _lines.clear();
    }

  private:
    // Mutable so that const readers can lock it.
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};

}  // namespace module_testkit
