#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "config/ConfigService.h"
#include "core/services/perks/PerkDraw.h"
#include "core/services/perks/PerksService.h"
#include "engine/assets/EmbeddedFiles.h"
#include "engine/core/Random.h"
#include "game_configuration/api/AConfigData.h"

using namespace game;
using config::PerkSettings;
using config::PerkType;
using Row = PerkDraw::Row;

namespace {

std::shared_ptr<PerkSettings> Perk(std::string id, int weight) {
    auto row = std::make_shared<PerkSettings>();
    row->id = std::move(id);
    row->perkType = PerkType::MoreCoinsOnKill;
    row->weight = weight;
    row->rarity = 1;
    return row;
}

std::vector<Row> Rows(std::initializer_list<int> weights) {
    std::vector<Row> rows;
    for (int w : weights) rows.push_back(Perk("perk_" + std::to_string(rows.size()), w));
    return rows;
}

std::shared_ptr<config::ConfigService> ServiceOf(const std::vector<Row>& rows) {
    auto data = std::make_shared<config::ConfigData>();
    for (const auto& row : rows) data->perkSettings.push_back(std::const_pointer_cast<PerkSettings>(row));
    return std::make_shared<config::ConfigService>(data);
}

class PerkDrawTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Random::Seed(20261227); }
};

}  // namespace

TEST_F(PerkDrawTest, Hello) {
    auto table = Rows({5, 1, 1, 3});
    auto service = ServiceOf(table);
    // What the perk popup does when it opens: three different rows of the table, drawn by weight.
    std::vector<Row> choice = PerkDraw::DrawChoice(*service);
    ASSERT_EQ(choice.size(), 3u);
    EXPECT_EQ(std::set<Row>(choice.begin(), choice.end()).size(), 3u);
    for (const Row& row : choice) EXPECT_NE(std::find(table.begin(), table.end(), row), table.end());
}

TEST_F(PerkDrawTest, PickAtWalksTheRunningSum) {
    auto rows = Rows({1, 3});
    const std::pair<float, int> cases[] = {{0.f, 0},
                                           {0.5f, 0},
                                           {1.f, 0},
                                           {1.0001f, 1},
                                           {2.5f, 1},
                                           {4.f, 1},
                                           // past the total (rounding) falls back to the last row
                                           {4.5f, 1}};
    for (auto [r, expected] : cases) EXPECT_EQ(PerkDraw::PickAt(rows, r), rows[expected]) << r;

    auto zeros = Rows({0, 0, 0});
    EXPECT_EQ(PerkDraw::PickAt(zeros, 0.f), zeros[0]);  // all weights 0: r is 0, the first row
    auto negative = Rows({-2, -1});
    EXPECT_EQ(PerkDraw::PickAt(negative, 0.f), negative[1]);  // never reached: the last row
    auto withZero = Rows({2, 0, 1});
    EXPECT_EQ(PerkDraw::PickAt(withZero, 2.f), withZero[0]);  // a zero-weight row only on a tie it loses
    EXPECT_EQ(PerkDraw::PickAt({}, 0.f), nullptr);
}

TEST_F(PerkDrawTest, WeightsSetTheOdds) {
    auto rows = Rows({1, 3});
    constexpr int kDraws = 20000;
    int second = 0;
    for (int i = 0; i < kDraws; ++i) second += PerkDraw::GetWeightedRandom(rows) == rows[1];
    EXPECT_NEAR(static_cast<double>(second) / kDraws, 0.75, 0.02);

    auto zeros = Rows({0, 0});
    for (int i = 0; i < 100; ++i) EXPECT_EQ(PerkDraw::GetWeightedRandom(zeros), zeros[0]);
    EXPECT_EQ(PerkDraw::GetWeightedRandom({}), nullptr);
}

TEST_F(PerkDrawTest, UniqueWeightedNeverRepeatsARow) {
    // Equal content in two rows: both may be drawn, as separate rows.
    auto twin = Perk("same", 1);
    std::vector<Row> source{twin, Perk("same", 1), Perk("other", 1)};
    bool bothTwins = false;
    for (int i = 0; i < 200; ++i) {
        auto result = PerkDraw::GetUniqueWeighted(source, 2);
        ASSERT_EQ(result.size(), 2u);
        EXPECT_NE(result[0], result[1]);
        bothTwins |= result[0]->id == "same" && result[1]->id == "same";
    }
    EXPECT_TRUE(bothTwins);
    EXPECT_EQ(source.size(), 3u);  // the source is not consumed

    // A row listed twice is two positions: drawing both is allowed, drawing one twice is not.
    std::vector<Row> repeated{twin, twin};
    EXPECT_EQ(PerkDraw::GetUniqueWeighted(repeated, 3).size(), 2u);
}

TEST_F(PerkDrawTest, UniqueWeightedStopsWhenThePoolRunsOut) {
    const std::pair<int, std::size_t> cases[] = {{0, 0}, {-1, 0}, {1, 1}, {3, 3}, {5, 3}};
    auto rows = Rows({1, 0, -4});  // zero and negative weights are still drawn once the others are gone
    for (auto [count, expected] : cases) {
        auto result = PerkDraw::GetUniqueWeighted(rows, count);
        EXPECT_EQ(result.size(), expected) << count;
        EXPECT_EQ(std::set<Row>(result.begin(), result.end()).size(), expected) << count;
    }
    EXPECT_TRUE(PerkDraw::GetUniqueWeighted({}, 3).empty());
}

TEST_F(PerkDrawTest, ThreeRowsAreAlwaysAllShownInVaryingOrder) {
    auto table = Rows({1, 2, 6});
    auto service = ServiceOf(table);
    std::map<Row, int> firsts;
    for (int i = 0; i < 3000; ++i) {
        auto choice = PerkDraw::DrawChoice(*service);
        ASSERT_EQ(std::set<Row>(choice.begin(), choice.end()), std::set<Row>(table.begin(), table.end()));
        ++firsts[choice.front()];
    }
    // The heaviest row leads most often, but every row leads sometimes.
    EXPECT_EQ(firsts.size(), 3u);
    EXPECT_GT(firsts[table[2]], firsts[table[1]]);
    EXPECT_GT(firsts[table[1]], firsts[table[0]]);
}

TEST_F(PerkDrawTest, AllZeroWeightsDrawTheShuffledOrder) {
    // r is always 0, so each pick is the pool's first row: the result is the shuffled table itself,
    // and the shuffle is what varies it.
    auto service = ServiceOf(Rows({0, 0, 0, 0}));
    std::set<std::vector<Row>> orders;
    for (int i = 0; i < 200; ++i) {
        auto choice = PerkDraw::DrawChoice(*service);
        ASSERT_EQ(choice.size(), 3u);
        orders.insert(choice);
    }
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(PerkDrawTest, SmallOrMissingTablesGiveWhatThereIs) {
    EXPECT_TRUE(PerkDraw::DrawChoice(config::ConfigService(nullptr)).empty());
    EXPECT_TRUE(PerkDraw::DrawChoice(*ServiceOf({})).empty());
    auto two = Rows({1, 1});
    EXPECT_EQ(PerkDraw::DrawChoice(*ServiceOf(two)).size(), 2u);
}

TEST_F(PerkDrawTest, TheShippedTableOffersThreePerksThatCount) {
    auto text = engine::assets::TextResources::Load("Configs/GameConfig");
    ASSERT_TRUE(text);
    auto service = std::make_shared<config::ConfigService>(
        qmodules::game_configuration::ReadConfigJson<config::ConfigData>(*text));
    PerksService perks(service, qmodules::value_logger::Logger("CoreGameplayController", true));
    for (int i = 0; i < 50; ++i) {
        auto choice = PerkDraw::DrawChoice(*service);
        ASSERT_EQ(choice.size(), 3u);
        EXPECT_EQ(std::set<Row>(choice.begin(), choice.end()).size(), 3u);
        const Row& chosen = choice[i % 3];
        const int before = perks.GetPerkValue(chosen->perkType);
        perks.PerkSelected(chosen->id);
        EXPECT_EQ(perks.GetPerkValue(chosen->perkType), before + chosen->value) << chosen->id;
    }
}
