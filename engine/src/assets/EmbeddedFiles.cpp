/*
 * Finds in-memory files by path across tables that can be installed and removed at run time. One
 * mutex guards the table list. The list keeps spans, not copies, so an installed array must stay
 * alive while it is listed.
 */
#include "engine/assets/EmbeddedFiles.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace engine::assets {
namespace {
std::mutex g_mutex;
// Built on first use, so Install also works during static initialisation.
std::vector<std::span<const EmbeddedFile>>& Tables() {
    static std::vector<std::span<const EmbeddedFile>> tables;
    return tables;
}
}  // namespace

void EmbeddedFiles::Install(std::span<const EmbeddedFile> files) {
    std::lock_guard lock(g_mutex);
    Tables().push_back(files);
}

void EmbeddedFiles::Uninstall(std::span<const EmbeddedFile> files) {
    std::lock_guard lock(g_mutex);
    // Tables are matched by array address, not by content.
    std::erase_if(Tables(), [&](const auto& t) { return t.data() == files.data(); });
}

std::optional<std::string_view> EmbeddedFiles::Find(std::string_view path) {
    std::lock_guard lock(g_mutex);
    auto& tables = Tables();
    // Newest table first: a later install overrides an earlier file with the same path.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        for (const auto& f : *it) {
            if (f.path == path) return f.data;
        }
    }
    return std::nullopt;
}

std::vector<std::string> EmbeddedFiles::List(std::string_view prefix) {
    std::lock_guard lock(g_mutex);
    std::vector<std::string> out;
    for (const auto& table : Tables()) {
        for (const auto& f : table) {
            if (f.path.substr(0, prefix.size()) == prefix) out.emplace_back(f.path);
        }
    }
    std::sort(out.begin(), out.end());
    // unique drops only adjacent duplicates, so the sort must come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::optional<std::string> TextResources::Load(std::string_view path) {
    std::string base = "resources/" + std::string(path);
    // For "a.txt" this tries a.txt.json, a.txt.txt, then a.txt itself.
    for (const char* ext : {".json", ".txt", ""}) {
        if (auto data = EmbeddedFiles::Find(base + ext)) return std::string(*data);
    }
    return std::nullopt;
}

}  // namespace engine::assets
