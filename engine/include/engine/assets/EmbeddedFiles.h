#pragma once
// Files embedded in the executable at build time (the repository's assets/ folder), found by their
// path relative to it ("settings/MainMenu.json", "resources/Configs/VariantConfig.json").
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::assets {

struct EmbeddedFile {
    std::string_view path;
    std::string_view data;
};

class EmbeddedFiles {
  public:
    // Adds a table of files; a later table's file shadows an earlier one of the same path.
    static void Install(std::span<const EmbeddedFile> files);
    static void Uninstall(std::span<const EmbeddedFile> files);
    static std::optional<std::string_view> Find(std::string_view path);
    static std::vector<std::string> List(std::string_view prefix);
};

// Built-in text resources: "Configs/VariantConfig" is resources/Configs/VariantConfig with the
// extension .json, .txt or none.
class TextResources {
  public:
    static std::optional<std::string> Load(std::string_view path);
};

}  // namespace engine::assets
