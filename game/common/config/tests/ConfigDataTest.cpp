/*
 * Pins down how configuration text becomes tables of rows and how values are then found in them.
 * The tests parse small JSON literals and ask the result for a first row, a row by id, or a field
 * by table, row and field names. Lookups by id use a map built at a table's first lookup, so the
 * order of lookups and changes matters within a test. Failed reads by names show in the captured
 * log, while a wrong type asked of a row or found in the text throws. Enumeration names and the
 * consistency check are covered at the end.
 */
#include <gtest/gtest.h>

#include "config/generated/ConfigData.h"
#include "engine/core/EnumName.h"
#include "engine/log/DebugLog.h"

using namespace game::config;
using engine::log::LogType;
using engine::log::ScopedLogCapture;
using qmodules::game_configuration::ConfigReadError;
using qmodules::game_configuration::InvalidCastException;
using qmodules::game_configuration::ReadConfigJson;

namespace {

// Opens the protected field read by names for the tests.
class ConfigDataProbe : public ConfigData {
  public:
    using ConfigData::InternalTryGetValue;
};

std::shared_ptr<ConfigDataProbe> Read(const char* text) {
    return ReadConfigJson<ConfigDataProbe>(text);
}

TEST(ConfigData, Hello) {
    auto config = ReadConfigJson<ConfigData>(R"({"settings": [{"id": "main", "heroHealth": 100}]})");
    ASSERT_NE(config->Settings(), nullptr);
    EXPECT_EQ(config->Settings()->heroHealth, 100);
    // With a single row, the first-row accessor and the lookup by id return the same pointer.
    EXPECT_EQ(config->GetSettings("main"), config->Settings());
}

TEST(ConfigData, LookupsByIdTakeTheLastRowOfAnIdAndFreezeAtFirstUse) {
    // The two level_1 rows differ in level and neededXp, so each result tells which of them
    // answered.
    auto config = Read(R"({"experienceSettings": [
        {"id": "level_1", "level": 1, "neededXp": 10},
        {"id": "", "level": 9},
        {"id": "level_1", "level": 2, "neededXp": 20}]})");
    EXPECT_EQ(config->ExperienceSettings()->level, 1);  // the first row
    ASSERT_NE(config->GetExperienceSettings("level_1"), nullptr);
    EXPECT_EQ(config->GetExperienceSettings("level_1")->level, 2);  // the last row of that id
    EXPECT_EQ(config->GetExperienceSettings(""), nullptr);          // rows without id are not mapped
    EXPECT_EQ(config->GetExperienceSettings("level_3"), nullptr);

    // The map was built by the first lookup: rows added or removed since are not seen by it.
    auto added = std::make_shared<ExperienceSettings>();
    added->id = "level_3";
    config->experienceSettings.push_back(added);
    EXPECT_EQ(config->GetExperienceSettings("level_3"), nullptr);
    // Emptying the table separates the two accessors: the lookup still finds the row with its 20,
    // so the map must keep the row alive, while the first-row accessor reads the table itself and
    // finds nothing.
    config->experienceSettings.clear();
    ASSERT_NE(config->GetExperienceSettings("level_1"), nullptr);
    EXPECT_EQ(config->GetExperienceSettings("level_1")->neededXp, 20);
    EXPECT_EQ(config->ExperienceSettings(), nullptr);

    // Each table has its own map, built at its own first lookup.
    config->perkSettings.push_back(std::make_shared<PerkSettings>());
    config->perkSettings.back()->id = "perk_0";
    EXPECT_NE(config->GetPerkSettings("perk_0"), nullptr);
}

TEST(ConfigData, AbsentOrEmptyTablesAnswerNone) {
    // One table is present but empty and the other is not mentioned at all; both answer null and
    // neither throws.
    auto config = Read(R"({"perkSettings": []})");
    EXPECT_EQ(config->PerkSettings(), nullptr);
    EXPECT_EQ(config->Settings(), nullptr);
    EXPECT_EQ(config->GetSettings("main"), nullptr);
}

TEST(ConfigData, FieldReadByNames) {
    auto config = Read(R"({"settings": [{"id": "main", "heroHealth": 100}],
                           "characterEquipmentSettings": [{"id": "Sword_1", "type": 745736, "range": 1.5,
                                                           "damageEnemySpawnedInPos": [0, 2]}]})");
    // Capturing starts after the parse, so the entries counted below come from the reads alone.
    ScopedLogCapture log;
    // Starts at -1 so that the 0 expected after the failed read shows that the output was reset
    // and not left alone.
    int health = -1;
    EXPECT_FALSE(
        config->InternalTryGetValue("settings", "main", "heroHealth", health));  // tables by class name
    EXPECT_EQ(health, 0);
    EXPECT_TRUE(log.Entries().empty());

    EXPECT_TRUE(config->InternalTryGetValue("Settings", "main", "heroHealth", health));
    EXPECT_EQ(health, 100);

    // The stored field is an int and is not converted to float: the read fails, the 3 becomes 0,
    // and one logged exception names the full path.
    float asFloat = 3;
    EXPECT_FALSE(config->InternalTryGetValue("Settings", "main", "heroHealth", asFloat));
    EXPECT_EQ(asFloat, 0);
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(log.Contains(LogType::Exception, "Settings.main.heroHealth"));

    log.Clear();
    // A known table without the row is logged, unlike the unknown table above, which fails
    // silently.
    EXPECT_FALSE(config->InternalTryGetValue("Settings", "other", "heroHealth", health));
    EXPECT_TRUE(log.Contains(LogType::Exception, "no row 'other'"));
    log.Clear();
    EXPECT_FALSE(config->InternalTryGetValue("Settings", "main", "id", health));  // not a field: no failure
    EXPECT_TRUE(log.Entries().empty());

    EquipmentType type{};
    std::vector<int> lanes;
    float range = 0;
    // The text holds the number 745736, which comes back as the member Sword.
    EXPECT_TRUE(config->InternalTryGetValue("CharacterEquipmentSettings", "Sword_1", "type", type));
    EXPECT_EQ(type, EquipmentType::Sword);
    EXPECT_TRUE(config->InternalTryGetValue("CharacterEquipmentSettings", "Sword_1",
                                            "damageEnemySpawnedInPos", lanes));
    EXPECT_EQ(lanes, (std::vector<int>{0, 2}));
    EXPECT_TRUE(config->InternalTryGetValue("CharacterEquipmentSettings", "Sword_1", "range", range));
    EXPECT_FLOAT_EQ(range, 1.5f);

    // On a row, a type mismatch is the caller's error: an enumeration is not an int.
    int asInt = 0;
    // The same kind of mismatch was logged and answered with false when read by names on the
    // configuration; here it reaches the caller as an exception.
    EXPECT_THROW(config->GetCharacterEquipmentSettings("Sword_1")->TryGetValue("type", asInt),
                 InvalidCastException);
}

TEST(ConfigData, TheFormatsSpellingIsRead) {
    // An unknown key is no error: row "a" is read, its "health" is skipped and the field stays at
    // 0.
    auto config =
        Read(R"({"enemySettings": [{"id": "a", "health": 5}, {"id": "b", "heatlh": 7, "type": 999}]})");
    EXPECT_EQ(config->GetEnemySettings("a")->heatlh, 0);  // only "heatlh" is read
    EXPECT_EQ(config->GetEnemySettings("b")->heatlh, 7);
    EXPECT_EQ(static_cast<int>(config->GetEnemySettings("b")->type), 999);  // no member, kept as it is
    // A value of the wrong type, unlike an unknown key or an unknown enumeration number, makes the
    // whole read fail.
    EXPECT_THROW(Read(R"({"enemySettings": [{"heatlh": "seven"}]})"), ConfigReadError);
}

TEST(ConfigData, EnumerationsPrintByName) {
    EXPECT_EQ(EnumName(EquipmentType::MagicWand), "MagicWand");
    EXPECT_EQ(engine::EnumToString(PerkType::MoreBonusBalls), "MoreBonusBalls");
    // A number without a member has an empty name, so an empty name can serve as the test for an
    // unknown number.
    EXPECT_EQ(EnumName(static_cast<EnemyType>(1)), "");
    EnemyType parsed{};
    EXPECT_TRUE(TryParseEnemyType("GoblinBoss", parsed));
    EXPECT_EQ(parsed, EnemyType::GoblinBoss);
    // Names are matched with their case, so the lower-case spelling finds no member.
    EXPECT_FALSE(TryParseEnemyType("goblinboss", parsed));
    // The same number is a different member in each enumeration.
    EXPECT_EQ(static_cast<int>(EnemyType::Mage), 642543);
    EXPECT_EQ(static_cast<int>(EquipmentType::MagicWand), 642543);
    EXPECT_EQ(static_cast<int>(PerkType::MoreBonusBalls), 642543);
    EXPECT_EQ(GameActionTypeNames.size(), 3u);
    EXPECT_EQ(PerkTypeNames.size(), 11u);
}

TEST(ConfigData, CheckFindsWhatMakesAConfigurationUnusable) {
    // The text plants a repeated id, an empty id, an empty table and a wave that names no existing
    // enemy. The game action table is absent, and no problem is expected for that.
    auto config = Read(R"({
        "settings": [{"id": "main"}],
        "characterEquipmentSettings": [{"id": "w"}],
        "enemySettings": [{"id": "e"}, {"id": "e"}],
        "enemyWavesSettings": [{"id": "enemy_0_0_0", "enemyId": "e"}, {"id": "enemy_0_0_1", "enemyId": "ghost"}],
        "perkSettings": [{"id": "p0"}, {"id": ""}, {"id": "p2"}],
        "experienceSettings": []})");
    std::vector<std::string> problems;
    config->Check(problems);
    // The order is part of the expectation: flaws within single tables come first, and the broken
    // reference between tables comes last, although the wave table stands before the perk table in
    // the text.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "enemySettings repeats the id 'e'",
                            "perkSettings has a row without id",
                            "experienceSettings has fewer than 1 rows",
                            "enemyWavesSettings 'enemy_0_0_1' names the missing enemySettings row 'ghost'",
                        }));
}

}  // namespace
