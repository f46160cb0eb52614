/*
 * Checks levelling on small tables given as (level, neededXp) pairs. The fixture counts popup
 * requests and records each amount raised by ExperienceChanged, so a gain that was ignored shows
 * up as a missing report, while a level-up shows as a popup together with the amount left over.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "config/ConfigService.h"
#include "core/services/experience/ExperienceService.h"

using namespace game;
using config::ExperienceSettings;
using Levels = std::vector<std::pair<int, int>>;  // (level, neededXp) in table order

namespace {

// A service over a table of the given rows; counts perk popup requests and records every report.
struct Fixture {
    // Rows go in exactly as listed, unsorted and with repeats allowed, because the lookup under
    // test depends on table order.
    explicit Fixture(const Levels& levels) {
        auto data = std::make_shared<config::ConfigData>();
        for (auto [level, needed] : levels) {
            auto row = std::make_shared<ExperienceSettings>();
            row->id = "level_" + std::to_string(level);
            row->level = level;
            row->neededXp = needed;
            data->experienceSettings.push_back(row);
        }
        service = std::make_unique<ExperienceService>(
            std::make_shared<config::ConfigService>(data), [this] { ++popups; },
            qmodules::value_logger::Logger("CoreGameplayController", true));
        sub = service->ExperienceChanged.Add([this](int experience) { reported.push_back(experience); });
    }
    int popups = 0;
    std::vector<int> reported;
    std::unique_ptr<ExperienceService> service;
    // Declared after the service, so it is destroyed first, while the event it subscribed to still
    // exists.
    engine::events::Subscription sub;
};

}  // namespace

TEST(ExperienceService, Hello) {
    Fixture f({{1, 10}, {2, 20}});
    ExperienceService& xp = *f.service;
    EXPECT_EQ(xp.GetCurrentLevel(), 1);
    EXPECT_FLOAT_EQ(xp.GetNextLevelXpNeeded(), 10.f);

    xp.ExperienceEarned(4);

    EXPECT_EQ(f.reported, std::vector<int>{4});
    EXPECT_EQ(f.popups, 0);
}

// 6 + 4 meets the need of 10 exactly, so the second report is the remainder 0 and not the total
// 10.
TEST(ExperienceService, ExactNeedLevelsUpWithNothingLeft) {
    Fixture f({{1, 10}, {2, 20}, {3, 30}});
    f.service->ExperienceEarned(6);
    f.service->ExperienceEarned(4);

    EXPECT_EQ(f.service->GetCurrentLevel(), 2);
    EXPECT_FLOAT_EQ(f.service->GetNextLevelXpNeeded(), 20.f);
    EXPECT_EQ(f.reported, (std::vector<int>{6, 0}));
    EXPECT_EQ(f.popups, 1);
}

TEST(ExperienceService, OneLevelPerGainThenTheTableRunsOutAndGainsAreIgnored) {
    Fixture f({{1, 10}, {2, 20}});
    ExperienceService& xp = *f.service;

    xp.ExperienceEarned(35);  // enough for two levels, but only one is taken
    EXPECT_EQ(xp.GetCurrentLevel(), 2);
    EXPECT_EQ(f.popups, 1);

    // A gain of 0 still runs the check: 25 >= 20 leaves 5 and asks for a popup, even though the
    // missing level 3 keeps the player on row 2.
    xp.ExperienceEarned(0);  // the carried 25 completes level 2; there is no level 3
    EXPECT_EQ(xp.GetCurrentLevel(), 2);
    EXPECT_FLOAT_EQ(xp.GetNextLevelXpNeeded(), 20.f);
    EXPECT_EQ(f.popups, 2);

    xp.ExperienceEarned(100);
    xp.ExperienceEarned(1);
    EXPECT_EQ(f.reported, (std::vector<int>{25, 5}));
    EXPECT_EQ(f.popups, 2);
}

TEST(ExperienceService, RowLookupTakesTheFirstMatchInTableOrder) {
    Fixture f({{2, 20}, {1, 10}, {2, 99}, {3, 30}});
    EXPECT_FLOAT_EQ(f.service->GetNextLevelXpNeeded(), 10.f);  // level 1 although listed second
    // Level 2 is listed twice, and the row needing 20 stands before the one needing 99.
    EXPECT_EQ(f.service->GetCurrentExperienceSettings(2)->neededXp, 20);
    EXPECT_EQ(f.service->GetCurrentExperienceSettings(7)->level, 3);  // missing: the last row
    f.service->ExperienceEarned(10);  // the failed lookup above already marked the maximum
    EXPECT_TRUE(f.reported.empty());
}

TEST(ExperienceService, EmptyTableIgnoresGainsWithoutFailing) {
    Fixture f({});
    EXPECT_EQ(f.service->GetCurrentLevel(), 1);
    EXPECT_FLOAT_EQ(f.service->GetNextLevelXpNeeded(), 0.f);
    // With no rows there is no last row to fall back on, so the lookup yields null.
    EXPECT_EQ(f.service->GetCurrentExperienceSettings(1), nullptr);
    f.service->ExperienceEarned(50);
    EXPECT_TRUE(f.reported.empty());
    EXPECT_EQ(f.popups, 0);
}
