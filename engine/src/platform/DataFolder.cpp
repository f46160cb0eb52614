#include "engine/platform/DataFolder.h"

#include <cstdlib>

namespace engine::platform {
namespace {
std::string& Stored() {
    static std::string path = DataFolder::DefaultPath();
    return path;
}
}  // namespace

const std::string& DataFolder::Path() {
    return Stored();
}
void DataFolder::SetPath(std::string path) {
    Stored() = std::move(path);
}

std::string DataFolder::DefaultPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/peghero";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/peghero";
    return "./peghero-data";
}

}  // namespace engine::platform
