#pragma once
// The logger settings, shipped as the built-in resource "ValueLogger/Settings" (JSON with the
// fields below by name).
#include <memory>
#include <string>

#include "engine/assets/SettingsAsset.h"
#include "engine/log/DebugLog.h"
#include "value_logger/api/LogLevel.h"

namespace qmodules::value_logger {

class LoggerSettings : public engine::assets::SettingsAsset {
  public:
    static constexpr const char* SETTINGS_RESOURCE_PATH = "ValueLogger/Settings";

    LogLevel MinimalLogLevel = LogLevel::INFO;
    engine::log::StackTraceMode LogStackTraceLogType = engine::log::StackTraceMode::None;
    engine::log::StackTraceMode WarnStackTraceLogType = engine::log::StackTraceMode::ScriptOnly;
    engine::log::StackTraceMode ErrorStackTraceLogType = engine::log::StackTraceMode::Full;
    engine::log::StackTraceMode FatalStackTraceLogType = engine::log::StackTraceMode::Full;

    void Deserialize(const nlohmann::json& fields) override;
    // The shipped settings, or null when the resource is absent or unreadable.
    static std::shared_ptr<LoggerSettings> Load();
};

}  // namespace qmodules::value_logger
