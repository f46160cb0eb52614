/*
 * Gives offline loading its common steps: finding the file settings, reading a resource as text
 * and validating the setup. Names falls back to default settings, so a path can be formed even
 * when none were assigned.
 */
#include "game_configuration/api/OfflineConfigDataLoader.h"

#include <algorithm>
#include <cctype>

#include "engine/assets/EmbeddedFiles.h"
#include "engine/core/MainThread.h"
#include "game_configuration/implementation/SettingsReference.h"

namespace qmodules::game_configuration {

const GeneratedFileSettings& OfflineConfigDataLoader::Names() const {
    // The defaults are static because the method returns a reference, which must outlive the call.
    static const GeneratedFileSettings defaults;
    return fileSettings ? *fileSettings : defaults;
}

// A missing file is logged here, with missingSuffix appended, so the caller only has to handle the
// empty optional.
std::optional<std::string> OfflineConfigDataLoader::LoadText(const std::string& path,
                                                             const std::string& missingSuffix) {
    ENGINE_ASSERT_MAIN_THREAD();
    std::optional<std::string> text = engine::assets::TextResources::Load(path);
    if (!text)
        GameConfigDebug::LogError("Couldn't find '" + path + "' file on a Resource folder" + missingSuffix);
    return text;
}

bool OfflineConfigDataLoader::IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

bool OfflineConfigDataLoader::IsValid(std::vector<std::string>& messages) const {
    messages.clear();
    std::vector<std::string> nested;
    // The detailed messages in nested are dropped; the caller gets one summary line for missing or
    // invalid settings.
    if (!fileSettings || !fileSettings->IsValid(nested)) messages.emplace_back("Invalid File settings");
    return messages.empty();
}

void OfflineConfigDataLoader::Deserialize(const nlohmann::json& fields) {
    if (auto settings = ReadSettingsReference<GeneratedFileSettings>(fields, "fileSettings"))
        fileSettings = std::move(settings);
}

}  // namespace qmodules::game_configuration
