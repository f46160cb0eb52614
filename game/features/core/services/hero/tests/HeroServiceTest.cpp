/*
 * Checks HeroService against small equipment tables built in memory. Row makes one table row, and
 * Fixture wraps a list of them in a real configuration service and adds a walking speed, so a test
 * states only the rows it depends on. The tests drive the service through its public calls and
 * compare the events it raises with the state it reports. The last test skips Fixture, because it
 * needs a service with no configuration data.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "config/ConfigService.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/services/hero/HeroService.h"

using namespace game;
using config::CharacterEquipmentSettings;
using config::EquipmentType;

namespace {

std::shared_ptr<CharacterEquipmentSettings> Row(EquipmentType type, int level, int damage = 0) {
    auto row = std::make_shared<CharacterEquipmentSettings>();
    // The id joins the type's name and the level; the lookups in HeroService go by type and level
    // and never read it.
    row->id = std::string(EnumName(type)) + "_" + std::to_string(level);
    row->type = type;
    row->level = level;
    row->damage = damage;
    return row;
}

struct Fixture {
    explicit Fixture(std::vector<std::shared_ptr<CharacterEquipmentSettings>> rows, float speed = 2.5f) {
        auto data = std::make_shared<config::ConfigData>();
        data->characterEquipmentSettings = std::move(rows);
        auto settings = std::make_shared<GameSettings>();
        settings->Deserialize({{"heroMovementSpeed", speed}});
        // Must come before the service is built: the constructor reads the speed once and keeps
        // its own copy, so later settings would not reach it.
        scriptable.SetGameSettings(settings);
        service =
            std::make_unique<HeroService>(std::make_shared<config::ConfigService>(data), scriptable, nullptr,
                                          qmodules::value_logger::Logger("CoreGameplayController", true));
    }
    GameplayConfigScriptable scriptable;
    std::unique_ptr<HeroService> service;
};

}  // namespace

TEST(HeroService, Hello) {
    Fixture f({Row(EquipmentType::Sword, 0), Row(EquipmentType::Sword, 1)});
    HeroService& hero = *f.service;
    EXPECT_FLOAT_EQ(hero.HeroMovementSpeed(), 2.5f);  // the hero starts walking
    auto sub = hero.CharacterEquipmentLevelUp.Add(
        [](HeroService::EquipmentSettings row) { EXPECT_EQ(row->level, 1); });
    hero.LevelUpEquipment(EquipmentType::Sword);
    EXPECT_EQ(hero.GetCurrentEquipmentSettings(EquipmentType::Sword)->level, 1);
}

TEST(HeroService, WalkingStateChangesOnlyOnARealChange) {
    Fixture f({});
    HeroService& hero = *f.service;
    std::vector<bool> raised;
    auto sub = hero.HeroMovementSpeedChanged.Add([&](bool moving) { raised.push_back(moving); });

    hero.ChangeHeroSpeed(true);  // already walking
    EXPECT_TRUE(raised.empty());
    hero.ChangeHeroSpeed(false);
    EXPECT_FLOAT_EQ(hero.HeroMovementSpeed(), 0.f);
    // Repeats the current state, so it must add nothing to raised; only the stop before it and the
    // start after it are recorded.
    hero.ChangeHeroSpeed(false);
    hero.ChangeHeroSpeed(true);
    EXPECT_FLOAT_EQ(hero.HeroMovementSpeed(), 2.5f);
    EXPECT_EQ(raised, (std::vector<bool>{false, true}));
}

TEST(HeroService, EquipmentStartsAtTheLowestLevelAndStopsAtTheHighest) {
    // Level 1 listed before level 0, and a second kind, must not confuse the start or the steps.
    Fixture f({Row(EquipmentType::Sword, 1, 20), Row(EquipmentType::Javelin, 0),
               Row(EquipmentType::Sword, 0, 10), Row(EquipmentType::Sword, 2, 30)});
    HeroService& hero = *f.service;
    EXPECT_EQ(hero.GetCurrentEquipmentSettings(EquipmentType::Sword)->damage, 10);

    std::vector<int> levels;
    auto sub = hero.CharacterEquipmentLevelUp.Add([&](HeroService::EquipmentSettings row) {
        EXPECT_EQ(row->type, EquipmentType::Sword);
        levels.push_back(row->level);
    });
    // Three calls for two possible steps: 0 to 1, 1 to 2, and a third that finds no level 3,
    // raises nothing and leaves the damage at 30.
    for (int i = 0; i < 3; ++i) hero.LevelUpEquipment(EquipmentType::Sword);
    EXPECT_EQ(levels, (std::vector<int>{1, 2}));
    EXPECT_EQ(hero.GetCurrentEquipmentSettings(EquipmentType::Sword)->damage, 30);
    // Javelin shares the table but was never levelled, so it keeps its starting row.
    EXPECT_EQ(hero.GetCurrentEquipmentSettings(EquipmentType::Javelin)->level, 0);
}

TEST(HeroService, KindsWithoutRowsHaveNoRowAndNeverLevel) {
    // The same level twice: the first listed row is the one used.
    auto first = Row(EquipmentType::MagicWand, 0, 1);
    auto duplicate = Row(EquipmentType::MagicWand, 0, 2);
    Fixture f({first, duplicate, Row(EquipmentType::HealPotion, INT_MAX)});
    HeroService& hero = *f.service;
    EXPECT_EQ(hero.GetCurrentEquipmentSettings(EquipmentType::MagicWand), first);
    EXPECT_EQ(hero.GetCurrentEquipmentSettings(EquipmentType::PoisonVial), nullptr);
    // None is skipped when the equipment is filled in, so this null comes from a missing map
    // entry, whereas PoisonVial has an entry that holds null.
    EXPECT_EQ(hero.GetCurrentEquipmentSettings(EquipmentType::None), nullptr);

    int raised = 0;
    auto sub = hero.CharacterEquipmentLevelUp.Add([&](HeroService::EquipmentSettings) { ++raised; });
    hero.LevelUpEquipment(EquipmentType::PoisonVial);
    hero.LevelUpEquipment(EquipmentType::None);
    hero.LevelUpEquipment(EquipmentType::HealPotion);  // the largest level has no next one
    EXPECT_EQ(raised, 0);
}

TEST(HeroService, NoConfigurationMeansNoEquipment) {
    GameplayConfigScriptable scriptable;
    // The configuration service exists here but holds null data, which EquipmentRows turns into an
    // empty table.
    HeroService hero(std::make_shared<config::ConfigService>(std::shared_ptr<const config::ConfigData>()),
                     scriptable, nullptr, qmodules::value_logger::Logger());
    EXPECT_EQ(hero.GetCurrentEquipmentSettings(EquipmentType::Sword), nullptr);
    EXPECT_FLOAT_EQ(hero.HeroMovementSpeed(), 0.f);  // a fresh GameSettings has no speed
}
