/*
 * Puts the process-wide LoggerManager into a known state before each test and cleans up after it.
 * Tests log as usual and then read `entries`, which the observer fills during the log call itself.
 */
#pragma once
// A fixture for logger tests: a fixed clock, default settings, and every entry that reaches the
// sink collected in `entries`; the previous settings come back afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "value_logger/implementation/LoggerManager.h"

namespace loggertest {

// 14 March 2025, 09:26:53.750 UTC.
inline const std::chrono::system_clock::time_point kMoment =
    std::chrono::sys_days{std::chrono::year{2025} / 3 / 14} + std::chrono::hours{9} +
    std::chrono::minutes{26} + std::chrono::seconds{53} + std::chrono::milliseconds{750};

class LoggerFixture : public ::testing::Test {
  protected:
    using LoggerManager = qmodules::value_logger::LoggerManager;

    void SetUp() override {
        LoggerManager::SetClock([] { return kMoment; });
        previousSettings = LoggerManager::Settings();
        // Stored after the old settings are saved, and replaces whatever an earlier test or the
        // first use loaded.
        LoggerManager::SetSettings(std::make_shared<qmodules::value_logger::LoggerSettings>());
        LoggerManager::SetEntryObserver(
            [this](qmodules::value_logger::LogLevel, const qmodules::value_logger::LogEntry& e) {
                entries.push_back(e);
            });
    }
    void TearDown() override {
        // The observer captures `this`, so it must be gone before the fixture is destroyed.
        LoggerManager::SetEntryObserver(nullptr);
        LoggerManager::SetClock(nullptr);
        LoggerManager::SetSettings(previousSettings);
    }
    // Stores a fresh settings object, so every field except the level returns to its default.
    void SetMinimal(qmodules::value_logger::LogLevel level) {
        auto s = std::make_shared<qmodules::value_logger::LoggerSettings>();
        s->MinimalLogLevel = level;
        LoggerManager::SetSettings(s);
    }
    std::vector<qmodules::value_logger::LogEntry> entries;
    // May be null; storing null again sets the minimal level to INFO.
    std::shared_ptr<qmodules::value_logger::LoggerSettings> previousSettings;
};

}  // namespace loggertest
