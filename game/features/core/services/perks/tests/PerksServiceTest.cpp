/*
 * Checks how PerksService sums perk values, when it raises its event and what it answers for
 * equipment damage. Fixture builds the service over the rows a test passes in and records the
 * raised types, so a test can compare sums and events after a series of PerkSelected calls. The
 * case without configuration builds its services by hand, one over a configuration service with
 * null data and one over a null pointer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "config/ConfigService.h"
#include "core/services/perks/PerksService.h"

using namespace game;
using config::EquipmentType;
using config::PerkSettings;
using config::PerkType;

namespace {

// PerksService reads just the id, type and value of a row, so these tests leave the weight at its
// default.
std::shared_ptr<PerkSettings> Perk(std::string id, PerkType type, int value, int weight = 1) {
    auto row = std::make_shared<PerkSettings>();
    row->id = std::move(id);
    row->perkType = type;
    row->value = value;
    row->weight = weight;
    row->rarity = 1;
    return row;
}

struct Fixture {
    explicit Fixture(std::vector<std::shared_ptr<PerkSettings>> rows) {
        auto data = std::make_shared<config::ConfigData>();
        data->perkSettings = std::move(rows);
        service =
            std::make_unique<PerksService>(std::make_shared<config::ConfigService>(data),
                                           qmodules::value_logger::Logger("CoreGameplayController", true));
        // The handler captures this, so a Fixture has to stay where it was built; moving it would
        // leave the handler writing to the old object.
        subscription = service->PerkUpdated.Add([this](PerkType type) { raised.push_back(type); });
    }
    std::unique_ptr<PerksService> service;
    std::vector<PerkType> raised;
    // Declared last, hence destroyed first, while the service and the list the handler writes to
    // still exist.
    engine::events::Subscription subscription;
};

}  // namespace

TEST(PerksService, Hello) {
    Fixture f({Perk("perk_0", PerkType::MoreCoinsOnKill, 2)});
    PerksService& perks = *f.service;
    EXPECT_EQ(perks.GetPerkValue(PerkType::MoreCoinsOnKill), 0);  // every run starts without perks
    perks.PerkSelected("perk_0");                                 // the popup reports the player's pick
    EXPECT_EQ(perks.GetPerkValue(PerkType::MoreCoinsOnKill), 2);
    EXPECT_EQ(f.raised, (std::vector<PerkType>{PerkType::MoreCoinsOnKill}));
}

TEST(PerksService, EveryTypeStartsAtZero) {
    Fixture f({});
    // Includes None, which has no entry: its 0 comes from the lookup's fallback, the others from
    // stored zeros.
    for (const auto& [type, name] : config::PerkTypeNames)
        EXPECT_EQ(f.service->GetPerkValue(type), 0) << name;
}

TEST(PerksService, ChoosingAPerkAgainAddsItsValueAgain) {
    Fixture f({Perk("a", PerkType::MoreBonusBalls, 3), Perk("b", PerkType::MoreBonusBalls, 1),
               Perk("c", PerkType::IncreasePachinkoMultiplier, -1)});
    PerksService& perks = *f.service;
    perks.PerkSelected("a");
    perks.PerkSelected("a");
    perks.PerkSelected("b");
    perks.PerkSelected("c");  // a negative value lowers its sum
    // 3 + 3 + 1: choosing a twice counts twice, and b adds to the same sum because both rows have
    // the same type.
    EXPECT_EQ(perks.GetPerkValue(PerkType::MoreBonusBalls), 7);
    EXPECT_EQ(perks.GetPerkValue(PerkType::IncreasePachinkoMultiplier), -1);
    EXPECT_EQ(perks.GetPerkValue(PerkType::MoreXpOnKill), 0);
    EXPECT_EQ(f.raised,
              (std::vector<PerkType>{PerkType::MoreBonusBalls, PerkType::MoreBonusBalls,
                                     PerkType::MoreBonusBalls, PerkType::IncreasePachinkoMultiplier}));
}

TEST(PerksService, TheFirstRowWithTheIdCounts) {
    Fixture f({Perk("dup", PerkType::MoreXpOnKill, 4), Perk("dup", PerkType::MoreCoinsOnKill, 9)});
    f.service->PerkSelected("dup");
    EXPECT_EQ(f.service->GetPerkValue(PerkType::MoreXpOnKill), 4);
    EXPECT_EQ(f.service->GetPerkValue(PerkType::MoreCoinsOnKill), 0);
}

TEST(PerksService, UnknownIdsAndUntrackedTypesChangeNothing) {
    Fixture f({Perk("none", PerkType::None, 5), Perk("odd", static_cast<PerkType>(12345), 5), nullptr,
               Perk("real", PerkType::MoreDamageAll, 1)});
    PerksService& perks = *f.service;
    // The first three match no row, REAL because ids are compared with case; the last two match a
    // row whose type has no entry, so PerkSelected returns before it adds or raises.
    for (const char* id : {"missing", "", "REAL", "none", "odd"}) perks.PerkSelected(id);
    EXPECT_TRUE(f.raised.empty());
    EXPECT_EQ(perks.GetPerkValue(PerkType::None), 0);
    EXPECT_EQ(perks.GetPerkValue(static_cast<PerkType>(12345)), 0);
    perks.PerkSelected("real");  // found past the null row
    EXPECT_EQ(perks.GetPerkValue(PerkType::MoreDamageAll), 1);
}

TEST(PerksService, WithoutConfigurationNothingIsChosen) {
    PerksService perks(std::make_shared<config::ConfigService>(nullptr),
                       qmodules::value_logger::Logger("CoreGameplayController", true));
    int raised = 0;
    auto sub = perks.PerkUpdated.Add([&](PerkType) { ++raised; });
    perks.PerkSelected("perk_0");
    EXPECT_EQ(raised, 0);

    PerksService noService(nullptr, qmodules::value_logger::Logger("CoreGameplayController", true));
    // Exercises the check on the service pointer itself; the sums are created without any
    // configuration, so the damage question still gets 0.
    noService.PerkSelected("perk_0");
    EXPECT_EQ(noService.GetEquipmentExtraDamage(EquipmentType::Sword), 0);
}

TEST(PerksService, EquipmentExtraDamageIsItsOwnPerkPlusMoreDamageAll) {
    Fixture f({Perk("all", PerkType::MoreDamageAll, 2), Perk("wand", PerkType::MoreDamageMagicWand, 1),
               Perk("potion", PerkType::MoreDamageHealPotion, 4),
               Perk("javelin", PerkType::MoreDamageJavelin, 8), Perk("sword", PerkType::MoreDamageSword, 3),
               Perk("vial", PerkType::MoreDamagePoisonVial, 16)});
    PerksService& perks = *f.service;
    perks.PerkSelected("all");
    perks.PerkSelected("sword");
    EXPECT_EQ(perks.GetEquipmentExtraDamage(EquipmentType::Sword), 5);
    EXPECT_EQ(perks.GetEquipmentExtraDamage(EquipmentType::Javelin), 2);

    // The kinds' own values all differ, so a swapped case in the switch would show: with the
    // shared 2 added, wand gives 3, potion 6, javelin 10 and vial 18.
    for (const char* id : {"wand", "potion", "javelin", "vial"}) perks.PerkSelected(id);
    const std::pair<EquipmentType, int> cases[] = {
        {EquipmentType::MagicWand, 3},      {EquipmentType::HealPotion, 6},  {EquipmentType::Javelin, 10},
        {EquipmentType::Sword, 5},          {EquipmentType::PoisonVial, 18}, {EquipmentType::None, 0},
        {static_cast<EquipmentType>(1), 0},
    };
    for (auto [type, expected] : cases)
        EXPECT_EQ(perks.GetEquipmentExtraDamage(type), expected) << static_cast<int>(type);
}
