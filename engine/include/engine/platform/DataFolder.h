#pragma once
// The application's persistent data folder: where it is by default, and making sure that the one in
// use is private before anything is written into it. The folder in use is the Environment's
// (`--data-dir` or the default), prepared and handed down from the root.
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/platform/FileSystem.h"

namespace engine::platform {

class DataFolder {
  public:
    // A variable of the process environment, or nullopt when it is not set.
    using VariableLookup = std::function<std::optional<std::string>(const char* name)>;
    // The current user's home folder in the password database, or nullopt.
    using HomeLookup = std::function<std::optional<std::string>()>;

    // $XDG_DATA_HOME/peghero, or <home>/.local/share/peghero. A relative or empty XDG_DATA_HOME is
    // ignored, as the base-directory convention asks; the home folder is $HOME when it is absolute,
    // else the password database's. Throws std::runtime_error when neither names one.
    static std::string DefaultPath();
    static std::string DefaultPath(const VariableLookup& variable, const HomeLookup& passwordHome);

    // Creates the folder when it is missing (with its missing parents, each 0700, durably), then
    // refuses one that is no folder, that `owner` does not own, or that group or others may write,
    // with std::runtime_error saying why and what to do. Answers the folder's canonical path, so
    // that files are reached through no symbolic link at its name.
    static std::string Prepare(IFileSystem& fs, const std::string& path, uid_t owner = ::geteuid());
};

}  // namespace engine::platform
