/*
 * Picks a configuration variant by weight without a server and keeps the choice in the stored
 * preferences. A stored choice wins over the variant file, so the file is read and a number drawn
 * only while none exists. An empty result means that no variant was chosen.
 */
#include "game_configuration/api/OfflineVariantSelector.h"

#include <random>

#include "engine/assets/EmbeddedFiles.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/prefs/StoredPreferences.h"
#include "game_configuration/data/ConfigJson.h"
#include "game_configuration/implementation/GameConfigDebug.h"

namespace qmodules::game_configuration {

float OfflineVariantSelector::DefaultDraw(float total) {
    // An integer grid over [0, total] so that both ends are reachable, as the draw requires.
    constexpr std::uint32_t kSteps = 1u << 24;
    // Both bounds are inclusive. A float holds every integer up to 2^24 exactly, so k converts
    // without rounding.
    std::uniform_int_distribution<std::uint32_t> grid(0, kSteps);
    const std::uint32_t k = grid(engine::Random::Engine());
    return k == kSteps ? total : total * (static_cast<float>(k) / static_cast<float>(kSteps));
}

OfflineVariantSelector::OfflineVariantSelector(const GeneratedFileSettings& fileSettings, Draw draw)
    : m_fileSettings(fileSettings), m_draw(draw ? std::move(draw) : Draw(&DefaultDraw)) {}

std::optional<BaseVariantData> OfflineVariantSelector::LoadVariantData() const {
    const std::string path = GeneratedFileSettings::GetResourcePath(m_fileSettings.m_variantName);
    std::optional<std::string> text = engine::assets::TextResources::Load(path);
    if (!text) {
        GameConfigDebug::LogError("Couldn't find '" + path + "' file on a Resource folder");
        return std::nullopt;
    }
    // An unreadable file ends like a missing one: logged, and no data for the caller.
    try {
        return BaseVariantData::FromJson(*text);
    } catch (const ConfigReadError& e) {
        GameConfigDebug::LogError("Couldn't read '" + path + "': " + e.what());
        return std::nullopt;
    }
}

std::string OfflineVariantSelector::Select() {
    ENGINE_ASSERT_MAIN_THREAD();
    auto& prefs = engine::prefs::StoredPreferences::Instance();
    // The presence of the key decides, not its value.
    if (prefs.HasKey(VARIANT_KEY)) return prefs.GetString(VARIANT_KEY);
    std::optional<BaseVariantData> data = LoadVariantData();
    if (!data) return {};

    float total = 0;
    for (const auto& v : data->Variants) total += v.weight;
    const float r = m_draw(total);
    float running = 0;
    // Weights 1 and 3 give a total of 4: a draw of 0.5 takes the first, 1 already the second, and
    // 4 none. Both loops add in the same order, so the last running sum equals the total.
    for (const auto& v : data->Variants) {
        running += v.weight;
        if (r < running) {
            prefs.SetString(VARIANT_KEY, v.variant);
            prefs.Save();
            return v.variant;
        }
    }
    // On the total, a total of 0 or no entries: nothing is stored, so the next run draws again.
    return {};
}

}  // namespace qmodules::game_configuration
