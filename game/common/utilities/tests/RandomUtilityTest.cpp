/*
 * Checks random picks, weighted picks, shuffling and point sampling. Since the generator is
 * shared, tests seed it and then either repeat the same draws by hand or compare its whole state,
 * which shows not only the result but also how many numbers were used. Changing the number or
 * order of draws in the utilities therefore breaks these tests even if the results stay valid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "utilities/ListShuffler.h"
#include "utilities/RandomUtility.h"

using engine::Random;
using engine::Vec2;
using game::Bounds;
using game::ListShuffler;
using game::RandomUtility;

namespace {
// A default Row, with an empty id and weight 0, is what the tests expect when nothing can be
// picked.
struct Row {
    std::string id;
    int weight = 0;
    bool operator==(const Row&) const = default;
};

// Whether the shared generator is where it was: nothing was drawn.
struct DrawWatch {
    // Copied at construction, so make the watch after any call to Seed; seeding later would look
    // like a draw.
    std::mt19937_64 before = Random::Engine();
    bool NothingDrawn() const { return Random::Engine() == before; }
};
}  // namespace

TEST(RandomUtility, Hello) {
    Random::Seed(42);
    std::vector<std::string> names{"eyeball", "goblin", "slime"};
    std::string any = RandomUtility::GetRandom(names);
    // Only membership is checked, so the test does not depend on which name the seed gives.
    EXPECT_NE(std::find(names.begin(), names.end(), any), names.end());
    std::vector<Row> perks{{"coins", 1}, {"balls", 3}};
    Row pick = RandomUtility::GetWeightedRandom(perks, [](const Row& r) { return r.weight; });
    EXPECT_TRUE(pick == perks[0] || pick == perks[1]);
    ListShuffler::ShuffleList(names);
    EXPECT_EQ(names.size(), 3u);
}

TEST(RandomUtility, WeightedPickFollowsTheDrawnNumber) {
    // Weights (1, 0, 3): r = 0 picks the first, r = 1, 2 or 3 the third; the second never.
    const std::vector<Row> rows{{"first", 1}, {"second", 0}, {"third", 3}};
    const std::map<int, std::string> expected{{0, "first"}, {1, "third"}, {2, "third"}, {3, "third"}};
    std::map<int, int> seen;
    for (std::uint64_t seed = 1; seed < 200; ++seed) {
        Random::Seed(seed);
        int r = Random::Range(0, 4);
        // Seeding again rewinds the generator, so the pick below draws the same r that was just
        // read.
        Random::Seed(seed);
        int calls = 0;
        Row pick = RandomUtility::GetWeightedRandom(rows, [&](const Row& row) {
            ++calls;
            return row.weight;
        });
        // One call for each row: the weights are not read a second time during the pick.
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(pick.id, expected.at(r)) << "r = " << r;
        ++seen[r];
    }
    EXPECT_EQ(seen.size(), 4u);  // every r came up
}

TEST(RandomUtility, WeightedPickEdgeCasesDrawNothing) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        Row expected;
    };
    const std::vector<Case> cases{
        {"one row of weight 0 is still picked", {{"only", 0}}, {"only", 0}},
        {"empty list", {}, {}},
        {"all weights 0", {{"a", 0}, {"b", 0}}, {}},
        {"negative total", {{"a", -1}, {"b", -2}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random::Seed(5);
        DrawWatch watch;
        int calls = 0;
        Row pick = RandomUtility::GetWeightedRandom(c.rows, [&](const Row& row) {
            ++calls;
            return row.weight;
        });
        EXPECT_EQ(pick, c.expected);
        EXPECT_TRUE(watch.NothingDrawn());
        // A single row is returned without asking for its weight. Otherwise each weight is read
        // once, even when the total turns out to be zero or negative.
        EXPECT_EQ(calls, c.rows.size() == 1 ? 0 : static_cast<int>(c.rows.size()));
    }
}

TEST(RandomUtility, WeightsBeyondTheIntegerRangeStillPick) {
    // The total is three times INT_MAX, which does not fit in an int, so the sum needs a wider
    // type.
    std::vector<Row> rows{{"a", INT_MAX}, {"b", INT_MAX}, {"c", INT_MAX}};
    std::map<std::string, int> seen;
    Random::Seed(9);
    for (int i = 0; i < 60; ++i)
        ++seen[RandomUtility::GetWeightedRandom(rows, [](const Row& r) { return r.weight; }).id];
    EXPECT_EQ(seen.size(), 3u);
    // An empty id would be the default Row, meaning that a pick had failed.
    EXPECT_EQ(seen.count(""), 0u);
}

TEST(RandomUtility, GetRandomOfEmptyOrListCollections) {
    DrawWatch watch;
    // An empty collection gives a value-initialised element, here 0, and uses no random number.
    EXPECT_EQ(RandomUtility::GetRandom(std::vector<int>{}), 0);
    EXPECT_TRUE(watch.NothingDrawn());
    const std::array<int, 3> array{4, 5, 6};
    // A std::list has no index operator, so this also covers collections that can only be walked.
    const std::list<int> list{7, 8};
    Random::Seed(3);
    for (int i = 0; i < 20; ++i) {
        int a = RandomUtility::GetRandom(array);
        int l = RandomUtility::GetRandom(list);
        EXPECT_TRUE(a >= 4 && a <= 6);
        EXPECT_TRUE(l == 7 || l == 8);
    }
}

TEST(ListShuffler, ShortListsAreLeftAloneAndLongOnesShuffleFromTheEnd) {
    // With fewer than two elements there is nothing to swap, so the generator must stay untouched.
    for (std::vector<int> list : {std::vector<int>{}, std::vector<int>{1}}) {
        auto copy = list;
        DrawWatch watch;
        ListShuffler::ShuffleList(list);
        EXPECT_EQ(list, copy);
        EXPECT_TRUE(watch.NothingDrawn());
    }
    std::vector<int> list{0, 1, 2, 3, 4, 5, 6, 7};
    Random::Seed(11);
    // The same draws by hand: k from [0, n), then swap at n - 1.
    std::vector<int> expected = list;
    // For eight elements the first k comes from 0 to 7 and swaps with index 7; the last comes from
    // 0 or 1 and swaps with index 1.
    for (int n = static_cast<int>(expected.size()); n >= 2;) {
        int k = Random::Range(0, n);
        --n;
        std::swap(expected[n], expected[k]);
    }
    Random::Seed(11);
    ListShuffler::ShuffleList(list);
    EXPECT_EQ(list, expected);
    // Sorting brings back the starting list, which shows that no element was lost or duplicated.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(RandomUtility, PointsInsideShapes) {
    Random::Seed(21);
    // A polygon that holds none of the sampled points: the centre after exactly 100 draws of two.
    Bounds box{{1, 2}, {3, 4}};
    auto before = Random::Engine();
    Vec2 centre = RandomUtility::GetRandomPointInside(box, [](Vec2) { return false; });
    EXPECT_EQ(centre, (Vec2{1, 2}));
    auto replay = before;
    Random::Engine() = before;
    // 100 attempts with one draw for x and one for y make 200 draws; the end state must match that
    // of the failed sampling.
    for (int i = 0; i < 200; ++i) (void)Random::Range(0.f, 1.f);
    replay = Random::Engine();
    Random::Engine() = before;
    (void)RandomUtility::GetRandomPointInside(box, [](Vec2) { return false; });
    EXPECT_TRUE(Random::Engine() == replay);

    // The triangle fills half of its bounding box. The fallback centre (2,2) lies on the slanted
    // edge and counts as outside, so falling back would fail the check below.
    const std::vector<Vec2> triangle{{0, 0}, {4, 0}, {0, 4}};
    for (int i = 0; i < 50; ++i) {
        Vec2 p = RandomUtility::GetRandomPointInside(triangle);
        EXPECT_TRUE(game::PolygonContains(triangle, p)) << p.x << "," << p.y;
        Vec2 q = RandomUtility::GetRandomPointInBounds(box);
        // Centre (1,2) with extents (3,4) spans x from -2 to 4 and y from -2 to 6.
        EXPECT_TRUE(q.x >= -2 && q.x <= 4 && q.y >= -2 && q.y <= 6);
        EXPECT_NEAR(RandomUtility::OnUnitCircle().Length(), 1.f, 1e-5f);
    }
}
