#pragma once
// The application's persistent data folder (`--data-dir`, default $XDG_DATA_HOME/peghero).
#include <string>

namespace engine::platform {

class DataFolder {
  public:
    static const std::string& Path();
    static void SetPath(std::string path);
    // $XDG_DATA_HOME/peghero, or ~/.local/share/peghero.
    static std::string DefaultPath();
};

}  // namespace engine::platform
