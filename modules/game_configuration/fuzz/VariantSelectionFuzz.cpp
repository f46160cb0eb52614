// Arbitrary bytes as the variants file, chosen from by the selector of the built-in configuration.
// Input: the variants file; then, after "====", the variant stored by an earlier run (no section:
// nothing stored); then, after "====", where the draw lands as a fraction of the total weight.
// Properties: a stored variant is answered and kept as it stands, whatever the file holds; a first
// run answers the empty text or a variant the file lists, and stores what it answers (nothing for
// the empty text, unless the file lists an entry of that name and the draw chose it); and a second
// selection answers the same.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/assets/EmbeddedFiles.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/testing/FuzzInput.h"
#include "game_configuration/api/OfflineVariantSelector.h"
#include "game_configuration/data/BaseVariantData.h"
#include "game_configuration/data/ConfigJson.h"

using engine::prefs::StoredPreferences;
using engine::testkit::FuzzRequire;
using qmodules::game_configuration::BaseVariantData;
using qmodules::game_configuration::GeneratedFileSettings;
using qmodules::game_configuration::OfflineVariantSelector;

namespace {
constexpr const char* kKey = OfflineVariantSelector::VARIANT_KEY;

// The fraction of the total where the draw lands: [0, 1], 1 exactly the total; unreadable: 0.5.
OfflineVariantSelector::Draw DrawAt(std::string_view text) {
    double fraction = 0.5;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fraction);
    if (ec != std::errc() || !(fraction == fraction)) fraction = 0.5;
    fraction = std::clamp(fraction, 0.0, 1.0);
    return [fraction](float total) {
        return fraction >= 1.0 ? total : static_cast<float>(static_cast<double>(total) * fraction);
    };
}

std::optional<BaseVariantData> Listed(std::string_view file) {
    try {
        return BaseVariantData::FromJson(file);
    } catch (const qmodules::game_configuration::ConfigReadError&) {
        return std::nullopt;
    }
}

bool Lists(const std::optional<BaseVariantData>& data, const std::string& variant) {
    return data && std::any_of(data->Variants.begin(), data->Variants.end(),
                               [&](const auto& v) { return v.variant == variant; });
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::testkit::SilenceDebugLog();
    const std::string_view input = engine::testkit::FuzzText(data, size);
    const auto sections = engine::testkit::FuzzSections(input, 3);
    const bool hasStored = input.find(engine::testkit::kFuzzSectionSeparator) != std::string_view::npos;
    const std::string file(sections[0]);
    const std::string stored(sections[1]);

    GeneratedFileSettings names;
    names.m_variantName = "FuzzVariants";
    const std::array<engine::assets::EmbeddedFile, 1> files{{{"resources/Configs/FuzzVariants.json", file}}};
    engine::assets::EmbeddedFiles::Install(files);
    StoredPreferences::Install(StoredPreferences::InMemory());
    auto& prefs = StoredPreferences::Instance();
    if (hasStored) prefs.SetString(kKey, stored);

    const auto listed = Listed(file);
    OfflineVariantSelector selector(names, DrawAt(sections[2]));
    const std::string chosen = selector.Select();
    if (hasStored) {
        FuzzRequire(chosen == stored, "a stored variant is answered as it stands");
        FuzzRequire(prefs.GetString(kKey, "<none>") == stored, "a stored variant is never replaced");
    } else if (!chosen.empty()) {
        FuzzRequire(Lists(listed, chosen), "a drawn variant is one the file lists");
        FuzzRequire(prefs.GetString(kKey, "<none>") == chosen, "a first run stores what it answers");
    } else {
        // An entry named by the empty text is a choice like any other and is stored as drawn.
        FuzzRequire(!prefs.HasKey(kKey) || (prefs.GetString(kKey, "<none>").empty() && Lists(listed, "")),
                    "a run that answers nothing stores nothing, unless it drew an entry without a name");
    }

    // The next run, whatever the draw: the same answer.
    OfflineVariantSelector again(names, [](float) { return 0.0f; });
    const std::string next = again.Select();
    if (!chosen.empty()) FuzzRequire(next == chosen, "the choice sticks");

    StoredPreferences::Install(nullptr);
    engine::assets::EmbeddedFiles::Uninstall(files);
    return 0;
}
