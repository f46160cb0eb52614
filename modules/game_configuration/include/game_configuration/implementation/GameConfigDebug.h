#pragma once
// The configuration module's console messages: written straight to the engine's debug log behind
// the module's prefix, as plain messages or errors (not through the value logger). Any thread.
#include <fmt/format.h>

#include <string>
#include <string_view>

#include "engine/log/DebugLog.h"

namespace qmodules::game_configuration {

class GameConfigDebug {
  public:
    static constexpr std::string_view PREFIX = "<color=#D9E042>[Game Configuration] </color>";

    template <class T>
    static void Log(const T& message) {
        engine::log::DebugLog::Log(Prefixed(message));
    }
    template <class T>
    static void LogError(const T& message) {
        engine::log::DebugLog::Error(Prefixed(message));
    }

  private:
    template <class T>
    static std::string Prefixed(const T& message) {
        return fmt::format("{}{}", PREFIX, message);
    }
};

}  // namespace qmodules::game_configuration
