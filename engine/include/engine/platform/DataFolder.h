#pragma once
// Where the application's persistent data folder is by default. The folder in use is the
// Environment's (`--data-dir` or this default), handed down from the root.
#include <string>

namespace engine::platform {

class DataFolder {
  public:
    // $XDG_DATA_HOME/peghero, or ~/.local/share/peghero.
    static std::string DefaultPath();
};

}  // namespace engine::platform
