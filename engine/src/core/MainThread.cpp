/*
 * Remembers which thread counts as the main one and aborts the process when a checked function
 * runs elsewhere. Bind hands back the earlier binding, which the caller passes to Restore to undo
 * it.
 */
#include "engine/core/MainThread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {
// Read from any thread (that is what is being checked), so atomic.
std::atomic<std::thread::id> g_main{};
}  // namespace

// While no thread is bound, any caller passes.
bool MainThread::IsCurrent() {
    const std::thread::id main = g_main.load(std::memory_order_relaxed);
    return main == std::thread::id{} || main == std::this_thread::get_id();
}

std::thread::id MainThread::Bind() {
    return g_main.exchange(std::this_thread::get_id(), std::memory_order_relaxed);
}

void MainThread::Restore(std::thread::id previous) {
    g_main.store(previous, std::memory_order_relaxed);
}

void MainThread::Fail(const char* function, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: %s may be called only on the main thread (the frame loop's)\n", file, line,
                 function);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine
