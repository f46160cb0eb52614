/*
 * Hands an https address to an outside program that shows it. OpenUrl filters the address and
 * passes it to the one installed opener, which SetOpener swaps; both assert the main thread, as
 * the shared pointer has no lock. The default opener spawns its command with the address as the
 * last argument and returns without waiting for the program to finish.
 */
#include "engine/browser/WebBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/MainThread.h"
#include "engine/log/DebugLog.h"

extern char** environ;

namespace engine::browser {
namespace {

std::shared_ptr<IWebPageOpener>& Installed() {
    static std::shared_ptr<IWebPageOpener> opener = std::make_shared<ProcessWebPageOpener>();
    return opener;
}

}  // namespace

ProcessWebPageOpener::ProcessWebPageOpener(std::vector<std::string> command) : _command(std::move(command)) {}

bool ProcessWebPageOpener::Open(const std::string& url) {
    if (_command.empty()) return false;
    if (_command.front().empty() || _command.front().front() != '/') {
        log::DebugLog::Warning("cannot start " + _command.front() +
                               ": a web page is opened only by a program named by its absolute path");
        return false;
    }
    std::vector<std::string> args = _command;
    args.push_back(url);
    // The entries point into args, so args must be complete by now and must outlive the spawn
    // call; the null ends the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Returns the error number instead of setting errno, hence strerror(rc) below.
    int rc = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        log::DebugLog::Warning("cannot start " + _command.front() + ": " + std::strerror(rc));
        return false;
    }
    // The browser outlives nothing of ours; only its exit status must be collected.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool WebBrowser::IsOpenableUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    // Also refuses the bare scheme, so url[8] exists when the first host character is read below.
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    }
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        // Spaces, control characters and DEL are refused; bytes from 0x80 up pass.
        if (u <= 0x20 || u == 0x7f) return false;
    }
    char first = url[scheme.size()];
    return first != '/' && first != '?' && first != '#' && first != '-';
}

bool WebBrowser::OpenUrl(std::string_view url) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!IsOpenableUrl(url)) {
        log::DebugLog::Warning("refused to open a web page that is not an https address: " +
                               std::string(url));
        return false;
    }
    auto opener = Installed();
    return opener && opener->Open(std::string(url));
}

std::shared_ptr<IWebPageOpener> WebBrowser::SetOpener(std::shared_ptr<IWebPageOpener> opener) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto previous = Installed();
    // Null brings back the default opener instead of leaving none.
    Installed() = opener ? std::move(opener) : std::make_shared<ProcessWebPageOpener>();
    return previous;
}

}  // namespace engine::browser
