#include "engine/platform/DataFolder.h"

#include <pwd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace engine::platform {
namespace {

std::optional<std::string> FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> FromPasswordDatabase() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (!found || !found->pw_dir) return std::nullopt;
    return std::string(found->pw_dir);
}

bool IsAbsolute(const std::optional<std::string>& path) {
    return path && !path->empty() && path->front() == '/';
}

std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

std::string DataFolder::DefaultPath() {
    return DefaultPath(FromEnvironment, FromPasswordDatabase);
}

std::string DataFolder::DefaultPath(const VariableLookup& variable, const HomeLookup& passwordHome) {
    if (auto xdg = variable("XDG_DATA_HOME"); IsAbsolute(xdg)) return *xdg + "/peghero";
    std::optional<std::string> home = variable("HOME");
    if (!IsAbsolute(home)) home = passwordHome();
    if (!IsAbsolute(home)) {
        throw std::runtime_error(
            "no data folder: neither XDG_DATA_HOME nor HOME names an absolute folder and the user has no "
            "home folder; choose one with --data-dir");
    }
    return *home + "/.local/share/peghero";
}

std::string DataFolder::Prepare(IFileSystem& fs, const std::string& path, uid_t owner) {
    const std::string use = "; choose another with --data-dir";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            throw std::runtime_error("the data folder '" + path +
                                     "' cannot be used: " + std::strerror(errno));
        }
        try {
            CreateDirectoriesDurably(fs, path);
        } catch (const std::exception& e) {
            throw std::runtime_error("the data folder cannot be created: " + std::string(e.what()) + use);
        }
    }
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved || ::stat(resolved.get(), &st) != 0) {
        throw std::runtime_error("the data folder '" + path + "' cannot be used: " + std::strerror(errno) +
                                 use);
    }
    const std::string folder = resolved.get();
    if (!S_ISDIR(st.st_mode))
        throw std::runtime_error("the data folder '" + folder + "' is not a folder" + use);
    if (st.st_uid != owner) {
        throw std::runtime_error("the data folder '" + folder + "' belongs to another user (uid " +
                                 std::to_string(st.st_uid) + ")" + use);
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        throw std::runtime_error("the data folder '" + folder + "' can be changed by other users (mode " +
                                 Octal(st.st_mode) + "); make it private with chmod 700" + use);
    }
    return folder;
}

}  // namespace engine::platform
