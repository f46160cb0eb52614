#include "engine/platform/QuitSignals.h"

#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

namespace engine::platform {
namespace {
volatile std::sig_atomic_t g_received = 0;

extern "C" void NoteQuitSignal(int signal) {
    g_received = signal;
}
}  // namespace

void QuitSignals::Install() {
    struct sigaction action {};
    action.sa_handler = NoteQuitSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: the store's thread may be inside a write when the signal lands there.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : {SIGTERM, SIGINT}) {
        if (sigaction(signal, &action, nullptr) != 0)
            throw std::runtime_error(std::string("cannot handle signal ") + std::to_string(signal) + ": " +
                                     std::strerror(errno));
    }
}

int QuitSignals::Received() {
    return g_received;
}

void QuitSignals::Clear() {
    g_received = 0;
}

}  // namespace engine::platform
