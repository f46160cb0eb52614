/*
 * Holds the names under which generated files and resources are found, validates them and reads
 * them from JSON. GetResourcePath turns a name into the path that the loaders and the variant
 * selector pass to the resource system. Validation gathers all the problems in one pass instead of
 * stopping at the first.
 */
#include "game_configuration/configuration/GeneratedFileSettings.h"

#include <algorithm>
#include <cctype>

namespace qmodules::game_configuration {
namespace {
// Empty text counts as blank, since all_of is true for an empty range. The unsigned char parameter
// matters because isspace is undefined for negative char values.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}
}  // namespace

std::string GeneratedFileSettings::GetResourcePath(std::string_view file) {
    std::string path(RESOURCE_SUB_FOLDER);
    path += '/';
    path += file;
    return path;
}

std::string GeneratedFileSettings::GetNameForVariant(std::string_view variant) const {
    std::string name = m_configName;
    name += m_nameSeparator;
    name += variant;
    return name;
}

bool GeneratedFileSettings::IsValid(std::vector<std::string>& messages) const {
    messages.clear();
    if (IsBlank(m_masterClassName)) messages.emplace_back("Master Class Name cannot be empty");
    if (m_masterClassName.find(' ') != std::string::npos) {
        messages.emplace_back("Master Class Name cannot contain spaces");
    }
    if (IsBlank(m_outputFolder.Path)) messages.emplace_back("Please set Output folder");
    if (IsBlank(m_configName)) messages.emplace_back("Config Name cannot be empty");
    if (IsBlank(m_nameSeparator)) messages.emplace_back("Name separator cannot be empty");
    if (IsBlank(m_variantName)) messages.emplace_back("Variant Name cannot be empty");
    // Equal names would make the config and the variants list resolve to the same resource path.
    // Blank names are left out here because they already have their own messages above.
    if (!IsBlank(m_variantName) && !IsBlank(m_configName) && m_variantName == m_configName) {
        messages.emplace_back("Variant Name cannot be the same as Config Name");
    }
    return messages.empty();
}

void GeneratedFileSettings::Deserialize(const nlohmann::json& fields) {
    using engine::assets::ReadField;
    ReadField(fields, "m_masterClassName", m_masterClassName);
    ReadField(fields, "m_configName", m_configName);
    ReadField(fields, "m_nameSeparator", m_nameSeparator);
    ReadField(fields, "m_variantName", m_variantName);
    // An output folder that is absent or not an object leaves the current GUID and Path as they
    // are.
    if (auto it = fields.find("m_outputFolder"); it != fields.end() && it->is_object()) {
        ReadField(*it, "GUID", m_outputFolder.GUID);
        ReadField(*it, "Path", m_outputFolder.Path);
    }
}

}  // namespace qmodules::game_configuration
