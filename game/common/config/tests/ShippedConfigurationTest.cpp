/*
 * Checks the shipped configurations as data: one parameterised suite runs the same tests on three
 * texts, for exact row ids, plausible values, complete upgrade ladders and rough balance. The
 * remaining tests cover the list of variants and the value-id constants. Those constants are
 * parsed from the generated sources under PEGHERO_SOURCE_DIR, checked for number, order and form,
 * and then used to read the values from the shipped configuration by table, row and field. A
 * wanted change to the shipped rows therefore has to be matched by the id lists and counts kept
 * here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "config/generated/ConfigData.h"
#include "config/generated/editor/GameConfigurationValueIds_EnemyType.h"
#include "config/generated/editor/GameConfigurationValueIds_EquipmentType.h"
#include "config/generated/editor/GameConfigurationValueIds_GameActionType.h"
#include "config/generated/editor/GameConfigurationValueIds_List_int.h"
#include "config/generated/editor/GameConfigurationValueIds_PerkType.h"
#include "config/generated/editor/GameConfigurationValueIds_bool.h"
#include "config/generated/editor/GameConfigurationValueIds_float.h"
#include "config/generated/editor/GameConfigurationValueIds_int.h"
#include "config/generated/editor/GameConfigurationValueIds_string.h"
#include "engine/assets/EmbeddedFiles.h"
#include "engine/log/DebugLog.h"
#include "game_configuration/data/BaseVariantData.h"

using namespace game::config;
namespace gc = qmodules::game_configuration;

namespace {

// Makes the protected read by names callable, which the value-id tests at the end depend on.
class ConfigDataProbe : public ConfigData {
  public:
    using ConfigData::InternalTryGetValue;
};

std::shared_ptr<ConfigDataProbe> LoadShipped(const std::string& path) {
    auto text = engine::assets::TextResources::Load(path);
    // A missing resource is reported with its path here, before the empty result would be
    // dereferenced.
    if (!text) throw std::runtime_error("missing " + path);
    return gc::ReadConfigJson<ConfigDataProbe>(*text);
}

// The configuration without variant, then one for each of the variants A and B. The parameterised
// suite covers what is listed here, so a further variant has to be added by hand.
const std::vector<std::string> kShipped = {"Configs/GameConfig", "Configs/GameConfig_A",
                                           "Configs/GameConfig_B"};

// Keeps the order of the rows and any repeated ids, so comparing the result with an expected list
// checks both.
template <class Row>
std::vector<std::string> Ids(const std::vector<std::shared_ptr<Row>>& table) {
    std::vector<std::string> ids;
    for (const auto& r : table) ids.push_back(r->id);
    return ids;
}

// Both ends are included: "perk_" from 0 to 12 gives 13 ids. They run in numeric order, so perk_10
// follows perk_9.
std::vector<std::string> Numbered(const std::string& prefix, int first, int last) {
    std::vector<std::string> ids;
    for (int i = first; i <= last; ++i) ids.push_back(prefix + std::to_string(i));
    return ids;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class ShippedConfiguration : public ::testing::TestWithParam<std::string> {
  protected:
    // GoogleTest makes a new fixture for each test, so each one loads its own object, and id maps
    // built by lookups in one test do not reach another.
    std::shared_ptr<ConfigDataProbe> config = LoadShipped(GetParam());
};

// Test names must not contain a slash, so the part up to it is cut off: Configs/GameConfig_A runs
// as GameConfig_A.
INSTANTIATE_TEST_SUITE_P(EveryResource, ShippedConfiguration, ::testing::ValuesIn(kShipped),
                         [](const auto& info) { return info.param.substr(info.param.find('/') + 1); });

TEST_P(ShippedConfiguration, HoldsExactlyTheRowsOfTheValueIdTables) {
    EXPECT_EQ(Ids(config->settings), std::vector<std::string>{"main"});
    EXPECT_EQ(Ids(config->gameActionSettings),
              (std::vector<std::string>{
                  "gridElementCreatedWithMerge", "gridElementCreatedWithMerge_10",
                  "blue_gridElementCreatedWithMerge_5", "gridElementCreatedWithGenerator",
                  "gridElementCreatedWithGenerator_10", "red_gridElementCreatedWithGenerator"}));
    // Javelin starts at 1 and the other four kinds at 0, which makes 4 * 11 + 10 = 54 rows.
    EXPECT_EQ(
        Ids(config->characterEquipmentSettings),
        Concat({Numbered("MagicWand_", 0, 10), Numbered("Shuriken_", 0, 10), Numbered("Javelin_", 1, 10),
                Numbered("Sword_", 0, 10), Numbered("PoisonVial_", 0, 10)}));
    // Five kinds have three rows each. The fourth goblin stands after all of them, not beside its
    // kind, as the sixteenth row.
    EXPECT_EQ(Ids(config->enemySettings), Concat({Numbered("Eyeball_enemy_", 1, 3),
                                                  Numbered("Goblin_enemy_", 1, 3),
                                                  Numbered("Mage_enemy_", 1, 3),
                                                  Numbered("Skeleton_enemy_", 1, 3),
                                                  Numbered("Slime_enemy_", 1, 3),
                                                  {"Goblin_enemy_4"}}));
    std::vector<std::string> waveIds;
    // Level, then the number of enemies in each of its waves. Level 0 has 7 + 9 + 12 + 18 + 26 =
    // 72 and level 1 has 15, so 87 rows are expected. Waves and enemies are counted from 0, which
    // makes enemy_0_4_25 the last row of level 0.
    const std::map<int, std::vector<int>> waveSizes = {{0, {7, 9, 12, 18, 26}}, {1, {2, 3, 4, 3, 3}}};
    for (const auto& [level, sizes] : waveSizes) {
        for (std::size_t w = 0; w < sizes.size(); ++w) {
            for (int n = 0; n < sizes[w]; ++n) {
                waveIds.push_back("enemy_" + std::to_string(level) + "_" + std::to_string(w) + "_" +
                                  std::to_string(n));
            }
        }
    }
    EXPECT_EQ(Ids(config->enemyWavesSettings), waveIds);
    EXPECT_EQ(Ids(config->perkSettings), Numbered("perk_", 0, 12));
    EXPECT_EQ(Ids(config->experienceSettings), Numbered("level_", 1, 20));
}

TEST_P(ShippedConfiguration, IsConsistent) {
    std::vector<std::string> problems;
    config->Check(problems);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();

    // The row ids describe the rows: level, wave and position follow from them.
    for (const auto& w : config->enemyWavesSettings) {
        // A search backwards from position 0 can match only at the start, so this is a prefix
        // test: level 0, wave 4 needs "enemy_0_4_". The closing underscore keeps wave 1 from
        // matching an id of wave 10.
        EXPECT_EQ(w->id.rfind("enemy_" + std::to_string(w->level) + "_" + std::to_string(w->wave) + "_", 0),
                  0u)
            << w->id;
        EXPECT_GE(w->cooldownFromWaveStart, 0) << w->id;
        EXPECT_TRUE(w->position >= 0 && w->position <= 2) << w->id;
    }
    for (const auto& e : config->enemySettings) {
        // The reader keeps an enumeration number that has no member as it is, so such a number
        // shows up here as an empty name.
        EXPECT_NE(EnumName(e->type), "") << e->id;
        EXPECT_GT(e->heatlh, 0) << e->id;
        EXPECT_GT(e->movementSpeed, 0) << e->id;
        EXPECT_GT(e->attackCooldown, 0) << e->id;
    }
    EXPECT_EQ(config->GetEnemySettings("Goblin_enemy_4")->type, EnemyType::GoblinBoss);
    for (const auto& p : config->perkSettings) {
        EXPECT_NE(EnumName(p->perkType), "") << p->id;
        EXPECT_NE(p->perkType, PerkType::None) << p->id;
        // The sprite follows from the type: MoreBonusBalls needs "PerkIcon_MoreBonusBalls".
        EXPECT_EQ(p->sprite, "PerkIcon_" + std::string(EnumName(p->perkType))) << p->id;  // the icons' keys
        EXPECT_TRUE(p->rarity >= 1 && p->rarity <= 3) << p->id;
        EXPECT_GT(p->weight, 0) << p->id;
        EXPECT_NE(p->description.find("{0}"), std::string::npos) << p->id;
    }
    int level = 1;
    for (const auto& x : config->experienceSettings) {
        // The expected level rises by one with each row, so the levels must start at 1 and run
        // without gaps or repeats in table order.
        EXPECT_EQ(x->level, level++) << x->id;
        EXPECT_GT(x->neededXp, 0) << x->id;
    }
    for (const auto& a : config->gameActionSettings) EXPECT_NE(a->type, GameActionType::None) << a->id;
    EXPECT_GT(config->Settings()->heroHealth, 0);
}

TEST_P(ShippedConfiguration, EveryEquipmentClimbsItsLevelsToAFinalOne) {
    // Id prefix, then the type its rows must carry and its first level. The Shuriken rows carry
    // the type HealPotion, so the type cannot be derived from the prefix.
    const std::map<std::string, std::pair<EquipmentType, int>> kinds = {
        {"MagicWand", {EquipmentType::MagicWand, 0}},
        {"Shuriken", {EquipmentType::HealPotion, 0}},
        {"Javelin", {EquipmentType::Javelin, 1}},
        {"Sword", {EquipmentType::Sword, 0}},
        {"PoisonVial", {EquipmentType::PoisonVial, 0}}};
    for (const auto& [prefix, kind] : kinds) {
        const auto [type, first] = kind;
        for (int level = first; level <= 10; ++level) {
            const auto* row = config->GetCharacterEquipmentSettings(prefix + "_" + std::to_string(level));
            // Stops the test at a missing step, since the row is dereferenced from here on.
            ASSERT_NE(row, nullptr) << prefix << level;
            EXPECT_EQ(row->type, type) << row->id;
            EXPECT_EQ(row->level, level) << row->id;
            if (level == 10) {
                EXPECT_EQ(row->ballsToUpgrade, 0) << row->id << ": the last level needs no balls";
            } else {
                // Below the last level the price must be positive.
                EXPECT_GT(row->ballsToUpgrade, 0) << row->id;
            }
            // Level 0 rows are exempt: their damage, cooldown and bullet count are not checked.
            // From level 1 on a row must be able to attack.
            if (level > 0) {
                EXPECT_GT(row->damage, 0) << row->id;
                EXPECT_GT(row->attackCooldown, 0) << row->id;
                EXPECT_GE(row->bulletAmountInOneAttack, 1) << row->id;
            }
            // Lanes use the same range, 0 to 2, as the positions of the wave rows. An empty list
            // passes, as there is nothing to check.
            for (int lane : row->damageEnemySpawnedInPos) EXPECT_TRUE(lane >= 0 && lane <= 2) << row->id;
        }
    }
}

// Not a simulation of a run: coarse bounds that keep level 0 winnable and keep it from being a walk.
TEST_P(ShippedConfiguration, LevelZeroIsWinnableButNotTrivial) {
    const int heroHealth = config->Settings()->heroHealth;
    // Level 0's enemies grouped by wave number. Within a wave they keep the order of the table,
    // which the check for the boss relies on.
    std::map<int, std::vector<const EnemySettings*>> waves;
    for (const auto& w : config->enemyWavesSettings) {
        if (w->level == 0) waves[w->wave].push_back(config->GetEnemySettings(w->enemyId));
    }
    ASSERT_EQ(waves.size(), 5u);
    int xp = 0;
    for (const auto& [wave, enemies] : waves) {
        int waveDamage = 0;
        for (const auto* e : enemies) {
            ASSERT_NE(e, nullptr);
            // Multiplying avoids the rounding of an integer division: with 100 health a damage of
            // 20 gives 100 and passes, while 21 gives 105 and fails.
            EXPECT_LE(e->damage * 5, heroHealth) << e->id << " takes a fifth of the hero's health in one hit";
            // Adds one hit per enemy, so a wave with several enemies of one kind counts each of
            // them.
            waveDamage += e->damage;
            xp += e->xpReward;
        }
        // Only the last of the five waves has this lower bound; the earlier ones may add up to
        // less than the hero's health.
        if (wave == 4) {
            EXPECT_GT(waveDamage, heroHealth) << "the last wave, all hitting once, outlasts the hero";
        }
    }
    // The last entry is the wave's last row in the table, so the boss row must stay at the end of
    // the wave.
    EXPECT_EQ(waves[4].back()->type, EnemyType::GoblinBoss);  // the boss closes the level

    // The starting javelin kills a first-wave enemy in a few throws.
    const auto* javelin = config->GetCharacterEquipmentSettings("Javelin_1");
    // Adding damage - 1 rounds the division up: 25 health against 10 damage gives 34 / 10 = 3
    // throws. It relies on the javelin's damage being above zero, which the equipment test checks
    // for this row.
    for (const auto* e : waves[0]) EXPECT_LE((e->heatlh + javelin->damage - 1) / javelin->damage, 5) << e->id;

    // The level's experience buys several perk choices, but not the whole table.
    int levels = 0;
    // Each row's neededXp is the price of that one step and not a running total. With 50
    // experience and prices of 10, 20 and 30, two levels are bought and the remaining 20 do not
    // pay for the third.
    for (const auto& x : config->experienceSettings) {
        if (xp < x->neededXp) break;
        xp -= x->neededXp;
        ++levels;
    }
    EXPECT_GE(levels, 5);
    // Strictly fewer than the table has, so the experience of level 0 must run out before the last
    // row is paid for.
    EXPECT_LT(levels, static_cast<int>(config->experienceSettings.size()));
}

TEST(ShippedVariants, TheVariantsFileListsAConfigurationForEveryVariant) {
    auto text = engine::assets::TextResources::Load("Configs/VariantConfig");
    ASSERT_TRUE(text);
    auto data = gc::BaseVariantData::FromJson(*text);
    // Asserted before the loop, which would pass without checking anything if the list were empty.
    ASSERT_GE(data.Variants.size(), 2u);
    for (const auto& v : data.Variants) {
        EXPECT_GT(v.weight, 0) << v.variant;
        // The path is built from the variant's name: A needs Configs/GameConfig_A.
        EXPECT_TRUE(engine::assets::TextResources::Load("Configs/GameConfig_" + v.variant)) << v.variant;
    }
    // The variants differ, or there would be nothing to compare.
    EXPECT_NE(LoadShipped("Configs/GameConfig_A")->Settings()->heroHealth,
              LoadShipped("Configs/GameConfig_B")->Settings()->heroHealth);
}

// The value-id constants as the generated sources define them: class -> [(name, text)].
std::map<std::string, std::vector<std::pair<std::string, std::string>>> ValueIdSources() {
    // C++ cannot list the constants of a class at run time, so their definitions are parsed from
    // the source tree that this variable points to. Without it the tests that need them fail with
    // an exception and are not skipped.
    const char* root = std::getenv("PEGHERO_SOURCE_DIR");
    if (!root) throw std::runtime_error("PEGHERO_SOURCE_DIR is not set");
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> out;
    // Captures the class, the constant's name and its text. The whole definition must stand on one
    // line; one that is wrapped is passed over and later shows as a wrong count.
    const std::regex line(R"re(^const std::string (GameConfigurationValueIds_\w+)::(\w+) = "([^"]*)";$)re");
    // The endings of the source file names, one file for each class of constants.
    for (const char* type : {"bool", "EnemyType", "EquipmentType", "float", "GameActionType", "int",
                             "List_int", "PerkType", "string"}) {
        std::ifstream in(std::string(root) +
                         "/game/common/config/src/generated/editor/GameConfigurationValueIds_" + type +
                         ".cpp");
        if (!in) throw std::runtime_error(std::string("missing value-id source of ") + type);
        std::string text;
        std::smatch m;
        while (std::getline(in, text)) {
            // Appending keeps the order of the definitions in the file, which the order checks
            // below need.
            if (std::regex_match(text, m, line)) out[m[1]].emplace_back(m[2], m[3]);
        }
    }
    return out;
}

TEST(ValueIds, NameTheShippedValues) {
    // These samples go through the compiled constants, whereas the tests below use the parsed
    // sources. The text is table, row and field joined by dots; the name has underscores in their
    // place.
    EXPECT_EQ(gc::GameConfigurationValueIds_int::Settings_main_heroHealth, "Settings.main.heroHealth");
    EXPECT_EQ(gc::GameConfigurationValueIds_string::Settings_main_id, "Settings.main.id");
    EXPECT_EQ(gc::GameConfigurationValueIds_EnemyType::EnemySettings_Goblin_enemy_4_type,
              "EnemySettings.Goblin_enemy_4.type");
    EXPECT_EQ(gc::GameConfigurationValueIds_float::EnemyWavesSettings_enemy_0_4_25_cooldownFromWaveStart,
              "EnemyWavesSettings.enemy_0_4_25.cooldownFromWaveStart");
    EXPECT_EQ(
        gc::GameConfigurationValueIds_List_int::CharacterEquipmentSettings_Javelin_1_damageEnemySpawnedInPos,
        "CharacterEquipmentSettings.Javelin_1.damageEnemySpawnedInPos");
    EXPECT_EQ(gc::GameConfigurationValueIds_bool::
                  GameActionSettings_red_gridElementCreatedWithGenerator_valueCanBeHigher,
              "GameActionSettings.red_gridElementCreatedWithGenerator.valueCanBeHigher");
    EXPECT_EQ(gc::GameConfigurationValueIds_PerkType::PerkSettings_perk_12_perkType,
              "PerkSettings.perk_12.perkType");
    EXPECT_EQ(gc::GameConfigurationValueIds_int::ExperienceSettings_level_20_neededXp,
              "ExperienceSettings.level_20.neededXp");
}

TEST(ValueIds, CoverEveryValueOnceInTableFieldAndRowOrder) {
    const auto sources = ValueIdSources();
    // Where a type occurs once per row, the count is the number of rows: 54 for the equipment's
    // type and its list of lanes, 16 for enemy types, 13 for perk types. Adding a row or a field
    // changes the counts of the types involved.
    const std::map<std::string, std::size_t> counts = {
        {"GameConfigurationValueIds_bool", 6},           {"GameConfigurationValueIds_EnemyType", 16},
        {"GameConfigurationValueIds_EquipmentType", 54}, {"GameConfigurationValueIds_float", 459},
        {"GameConfigurationValueIds_GameActionType", 6}, {"GameConfigurationValueIds_int", 627},
        {"GameConfigurationValueIds_List_int", 54},      {"GameConfigurationValueIds_PerkType", 13},
        {"GameConfigurationValueIds_string", 322}};
    std::size_t total = 0;
    for (const auto& [cls, n] : counts) {
        ASSERT_EQ(sources.at(cls).size(), n) << cls;
        total += n;
    }
    // The sum is taken over the expected counts, so a count changed above needs this total changed
    // with it.
    EXPECT_EQ(total, 1557u);

    const auto& strings = sources.at("GameConfigurationValueIds_string");
    EXPECT_EQ(strings.front().first, "Settings_main_id");
    // Within a table the ids come before the table's other string fields.
    auto position = [&](const std::string& name) {
        for (std::size_t i = 0; i < strings.size(); ++i) {
            if (strings[i].first == name) return i;
        }
        // An unknown name gets the position past the end, so it cannot pass as the earlier one in
        // the comparisons below.
        return strings.size();
    };
    // The constants run by field first and by row second: the id of the late row enemy_1_4_2 comes
    // before the enemyId of the very first row. Sorted by row first, it would be the other way
    // round.
    EXPECT_LT(position("EnemyWavesSettings_enemy_1_4_2_id"),
              position("EnemyWavesSettings_enemy_0_0_0_enemyId"));
    // The same holds among three fields of one table: all the ids, then the sprites, then the
    // descriptions. The last perk's value of one field is compared with the first perk's value of
    // the next.
    EXPECT_LT(position("PerkSettings_perk_12_id"), position("PerkSettings_perk_0_sprite"));
    EXPECT_LT(position("PerkSettings_perk_12_sprite"), position("PerkSettings_perk_0_description"));
    // Goblin_enemy_4 is the last row of the enemy table, so its constant closes the class.
    EXPECT_EQ(sources.at("GameConfigurationValueIds_EnemyType").back().first,
              "EnemySettings_Goblin_enemy_4_type");
    for (const auto& [name, text] : sources.at("GameConfigurationValueIds_List_int")) {
        EXPECT_NE(name.find("_damageEnemySpawnedInPos"), std::string::npos) << name;
    }
    for (const auto& [cls, constants] : sources) {
        for (const auto& [name, text] : constants) {
            std::string expected = text;
            // Goes from text to name, as the way back is ambiguous: row ids such as Goblin_enemy_4
            // contain underscores themselves.
            std::replace(expected.begin(), expected.end(), '.', '_');
            EXPECT_EQ(name, expected);
            // Exactly two dots, so that cutting at the first and the last one gives the three
            // parts of the path.
            EXPECT_EQ(std::count(text.begin(), text.end(), '.'), 2) << text;
        }
    }
}

// Every constant of a class names a field of type T of an existing row; an id constant names an
// existing row, whose id is not in its field dictionary (a missing row would be logged).
template <class T>
void ExpectEveryIdReads(const ConfigDataProbe& config,
                        const std::vector<std::pair<std::string, std::string>>& ids) {
    for (const auto& [name, text] : ids) {
        // Cuts at the first and the last dot: "Settings.main.heroHealth" gives the table
        // "Settings", the row "main" and the field "heroHealth".
        const auto a = text.find('.');
        const auto b = text.rfind('.');
        const std::string table = text.substr(0, a), row = text.substr(a + 1, b - a - 1),
                          field = text.substr(b + 1);
        T value{};
        // The expected result depends on the field: true for an ordinary field and false for "id".
        // T must be the field's exact type, since a mismatch also reads as false and is logged.
        EXPECT_EQ(config.InternalTryGetValue(table, row, field, value), field != "id") << text;
    }
}

TEST(ValueIds, EveryIdReadsAValueOfItsTypeFromTheShippedConfiguration) {
    const auto sources = ValueIdSources();
    auto config = LoadShipped("Configs/GameConfig");
    // Capturing starts after the load, so only the reads below can add entries, and it stays open
    // until the final check.
    engine::log::ScopedLogCapture log;
    // The type is a template argument and cannot be chosen from the class name at run time, so
    // each of the nine classes has its own call. A class missing from the parsed sources makes
    // at() throw.
    ExpectEveryIdReads<bool>(*config, sources.at("GameConfigurationValueIds_bool"));
    ExpectEveryIdReads<int>(*config, sources.at("GameConfigurationValueIds_int"));
    ExpectEveryIdReads<float>(*config, sources.at("GameConfigurationValueIds_float"));
    ExpectEveryIdReads<std::string>(*config, sources.at("GameConfigurationValueIds_string"));
    ExpectEveryIdReads<std::vector<int>>(*config, sources.at("GameConfigurationValueIds_List_int"));
    ExpectEveryIdReads<EnemyType>(*config, sources.at("GameConfigurationValueIds_EnemyType"));
    ExpectEveryIdReads<EquipmentType>(*config, sources.at("GameConfigurationValueIds_EquipmentType"));
    ExpectEveryIdReads<GameActionType>(*config, sources.at("GameConfigurationValueIds_GameActionType"));
    ExpectEveryIdReads<PerkType>(*config, sources.at("GameConfigurationValueIds_PerkType"));
    // The empty log tells the expected false of the id constants from a failure: a missing row
    // would return false as well, but would leave an entry.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;  // no missing row, no mismatch
}

}  // namespace
