// Arbitrary bytes as a configuration text from outside the game: the configuration server's answer
// and the copy of it cached in the stored player preferences, read into the game's ConfigData by
// the road's own parser. Properties: a text is accepted only as a usable configuration (each
// table's rows found by their ids, every wave's enemy found); a cached text that is accepted is
// delivered and kept byte for byte; one that is refused is deleted with its data version and the
// shipped built-in configuration is delivered instead; exactly one configuration is delivered.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/generated/ConfigData.h"
#include "embedded_assets/EmbeddedAssets.h"
#include "engine/assets/EmbeddedFiles.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/testing/FuzzInput.h"
#include "game_configuration/api/IGenericServerDataParser.h"
#include "game_configuration/api/QuorvConfigServerDataLoader.h"

using engine::prefs::StoredPreferences;
using engine::testkit::FuzzRequire;
using game::config::ConfigData;
using qmodules::game_configuration::JsonDataParser;
using qmodules::game_configuration::QuorvConfigServerDataLoader;

namespace {
// The loader's own keys, so the harness plants and inspects the very entries that the loader reads
// and deletes.
constexpr const char* kConfigKey = QuorvConfigServerDataLoader::CACHED_GAME_CONFIG_KEY;
constexpr const char* kVersionKey = QuorvConfigServerDataLoader::CACHED_DATA_VERSION_KEY;

// Looks each row up by its own id and compares addresses. A null row fails, and so does a table
// with two rows of one id, because the lookup returns a single row that cannot be both.
template <class Row, class Lookup>
void RequireFoundById(const std::vector<std::shared_ptr<Row>>& table, Lookup lookup, const char* what) {
    for (const auto& row : table) FuzzRequire(row && lookup(row->id) == row.get(), what);
}

void RequireUsable(const ConfigData& c) {
    FuzzRequire(c.Settings() && c.CharacterEquipmentSettings() && c.EnemySettings() &&
                    c.EnemyWavesSettings() && c.PerkSettings() && c.ExperienceSettings(),
                "an accepted configuration has the tables the game reads");
    RequireFoundById(
        c.settings, [&](auto id) { return c.GetSettings(id); }, "settings rows by id");
    RequireFoundById(
        c.gameActionSettings, [&](auto id) { return c.GetGameActionSettings(id); }, "game action rows by id");
    RequireFoundById(
        c.characterEquipmentSettings, [&](auto id) { return c.GetCharacterEquipmentSettings(id); },
        "equipment rows by id");
    RequireFoundById(
        c.enemySettings, [&](auto id) { return c.GetEnemySettings(id); }, "enemy rows by id");
    RequireFoundById(
        c.enemyWavesSettings, [&](auto id) { return c.GetEnemyWavesSettings(id); }, "wave rows by id");
    RequireFoundById(
        c.perkSettings, [&](auto id) { return c.GetPerkSettings(id); }, "perk rows by id");
    RequireFoundById(
        c.experienceSettings, [&](auto id) { return c.GetExperienceSettings(id); }, "experience rows by id");
    // The wave rows were required to be non-null just above, so they can be dereferenced here.
    for (const auto& wave : c.enemyWavesSettings)
        FuzzRequire(c.GetEnemySettings(wave->enemyId) != nullptr, "every wave's enemy is found");
}

// Boils a configuration down to a list that can be compared, since two reads of one text yield
// different objects. The settings ids come first, then each wave as id and enemy, for example
// "main" followed by "enemy_0_0_0/e". Rows are dereferenced unchecked and must not be null.
std::vector<std::string> SettingsIds(const ConfigData& c) {
    std::vector<std::string> ids;
    for (const auto& row : c.settings) ids.push_back(row->id);
    for (const auto& row : c.enemyWavesSettings) ids.push_back(row->id + "/" + row->enemyId);
    return ids;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::testkit::SilenceDebugLog();
    // The initialiser of the static runs once per process, so the assets are in place before the
    // first input and are not installed again for later ones.
    static const bool installed = [] {
        peghero_assets::InstallEmbeddedAssets();
        return true;
    }();
    (void)installed;
    const std::string text(engine::testkit::FuzzText(data, size));

    std::shared_ptr<ConfigData> parsed;
    // The callback has to run before ParseAndReport returns, since the checks right below compare
    // its result with whether parsed was set.
    JsonDataParser<ConfigData> parser([&](std::shared_ptr<ConfigData> c) { parsed = std::move(c); });
    std::string error;
    const bool accepted = parser.ParseAndReport(text, error);
    FuzzRequire(accepted == (parsed != nullptr), "an accepted text is handed over");
    FuzzRequire(accepted || !error.empty(), "a refused text says why");
    if (accepted) RequireUsable(*parsed);

    // Installed anew for each input, so that nothing cached by an earlier one decides this one.
    StoredPreferences::Install(StoredPreferences::InMemory());
    auto& prefs = StoredPreferences::Instance();
    prefs.SetString(kConfigKey, text);
    // Stored beside the text so that the checks below can tell whether both entries were kept or
    // both were dropped.
    prefs.SetString(kVersionKey, "1.0.0");
    // A list and not a single pointer, so that a second delivery shows as size 2 and does not just
    // overwrite the first.
    std::vector<std::shared_ptr<ConfigData>> delivered;
    {
        // The loader lives in this block alone and the result is checked right after it, so the
        // delivery has to happen before the block ends.
        QuorvConfigServerDataLoader loader;
        loader.OnConfigDataLoadError = [] {
            FuzzRequire(false, "the shipped configuration is the last resort");
        };
        loader.LoadCachedDataAsync<ConfigData>(
            [&](std::shared_ptr<ConfigData> c) { delivered.push_back(c); });
    }
    FuzzRequire(delivered.size() == 1 && delivered[0], "exactly one configuration is delivered");
    // Holds on both roads: the delivered object has to be usable whether it came from the cache or
    // from the built-in text.
    RequireUsable(*delivered[0]);
    if (accepted) {
        FuzzRequire(prefs.GetString(kConfigKey, "<none>") == text && prefs.GetString(kVersionKey) == "1.0.0",
                    "an accepted cache is kept");
        FuzzRequire(SettingsIds(*delivered[0]) == SettingsIds(*parsed),
                    "the cached configuration is delivered");
    } else {
        FuzzRequire(!prefs.HasKey(kConfigKey) && !prefs.HasKey(kVersionKey),
                    "a refused cache is deleted with its version");
        // Read once, at the first refused input, and kept for later ones. The assets are installed
        // by then, because that is the first thing an input does after silencing the log.
        static const std::vector<std::string> shippedIds = [] {
            const auto shipped = engine::assets::TextResources::Load("Configs/GameConfig");
            FuzzRequire(shipped.has_value(), "the game ships a configuration without variant");
            return SettingsIds(*qmodules::game_configuration::ReadCheckedConfigJson<ConfigData>(*shipped));
        }();
        FuzzRequire(SettingsIds(*delivered[0]) == shippedIds, "the shipped configuration is delivered");
    }
    StoredPreferences::Install(nullptr);
    return 0;
}
