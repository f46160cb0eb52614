#include "engine/tasks/Task.h"

#include <mutex>
#include <string>

#include "engine/log/DebugLog.h"
#include "engine/tasks/CancellationToken.h"

namespace engine::tasks {
namespace {
std::mutex g_mutex;
UnobservedExceptionHandler g_handler;

void DefaultHandler(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const OperationCanceledException&) {
        // A cancelled routine is how shutdown ends work; not a failure.
    } catch (const std::exception& ex) {
        log::DebugLog::Exception(std::string("Unobserved task exception: ") + ex.what());
    } catch (...) {
        log::DebugLog::Exception("Unobserved task exception of unknown type");
    }
}
}  // namespace

UnobservedExceptionHandler SetUnobservedExceptionHandler(UnobservedExceptionHandler handler) {
    std::lock_guard lock(g_mutex);
    auto previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

void ReportUnobservedException(std::exception_ptr exception) {
    UnobservedExceptionHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    try {
        if (handler) {
            handler(exception);
        } else {
            DefaultHandler(exception);
        }
    } catch (...) {
        // The report runs inside a coroutine's final step, which must not throw.
    }
}

}  // namespace engine::tasks
