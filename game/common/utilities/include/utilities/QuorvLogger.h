#pragma once
// QuorvLogger: a static facade over the engine's debug log. Messages are text or anything that
// can be written to a stream; a context object, when given, is named after the message. The
// asserts do nothing. Thread-safe like the debug log.
#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/SceneObject.h"
#include "engine/log/DebugLog.h"

namespace game {

class QuorvLogger {
  public:
    template <class T>
    static void Log(const T& message, const engine::SceneObject* context = nullptr) {
        Write(engine::log::LogType::Log, Text(message), context);
    }
    template <class T>
    static void LogWarning(const T& message, const engine::SceneObject* context = nullptr) {
        Write(engine::log::LogType::Warning, Text(message), context);
    }
    template <class T>
    static void LogError(const T& message, const engine::SceneObject* context = nullptr) {
        Write(engine::log::LogType::Error, Text(message), context);
    }
    static void LogException(const std::exception& exception, const engine::SceneObject* context = nullptr) {
        Write(engine::log::LogType::Error, exception.what(), context);
    }

    static void Assert(bool) {}
    static void Assert(bool, const engine::SceneObject*) {}
    static void Assert(bool, std::string_view) {}
    static void Assert(bool, std::string_view, const engine::SceneObject*) {}

  private:
    template <class T>
    static std::string Text(const T& message) {
        if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(message));
        } else {
            std::ostringstream out;
            out << message;
            return out.str();
        }
    }
    static void Write(engine::log::LogType type, const std::string& message,
                      const engine::SceneObject* context) {
        engine::log::DebugLog::Write(type, context ? message + " (" + context->Name() + ")" : message);
    }
};

}  // namespace game
