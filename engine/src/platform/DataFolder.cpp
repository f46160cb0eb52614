/*
 * Picks a data path from environment variables, creating nothing on disk.
 */
#include "engine/platform/DataFolder.h"

#include <cstdlib>

namespace engine::platform {

std::string DataFolder::DefaultPath() {
    // Empty counts as unset; otherwise the result would be "/peghero".
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/peghero";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/peghero";
    return "./peghero-data";
}

}  // namespace engine::platform
