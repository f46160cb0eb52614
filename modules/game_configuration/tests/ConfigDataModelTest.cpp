/*
 * Tests how JSON text becomes a config object and how its rows answer lookups by field name. The
 * cases cover typed reads, the link between a row and its dictionary, tolerance for unknown
 * members, refusal of unfitting text, the extra consistency check and the shared current instance.
 */
#include <gtest/gtest.h>

#include <limits>

#include "TestConfig.h"
#include "game_configuration/api/AConfigData.h"

using namespace qmodules::game_configuration;
using namespace qmodules::game_configuration::testing;

namespace {

TEST(ConfigDataModel, Hello) {
    auto config = ReadConfigJson<TestConfig>(R"({"rows": [{"id": "main", "heroHealth": 100}]})");
    int health = 0;
    ASSERT_TRUE(config->rows.at(0)->TryGetValue("heroHealth", health));
    EXPECT_EQ(health, 100);
    EXPECT_EQ(config->rows[0]->id, "main");
}

TEST(ConfigDataModel, TryGetValueReadsOnlyTheDeclaredTypeOfAField) {
    auto config = ReadConfigJson<TestConfig>(
        R"({"rows": [{"id": "r", "heroHealth": 7, "speed": 1.5, "flag": true, "name": "n", "lanes": [0, 2],
                      "kind": 642543}]})");
    const TestRow& row = *config->rows[0];
    float speed = 0;
    bool flag = false;
    std::string name;
    std::vector<int> lanes;
    TestKind kind{};
    EXPECT_TRUE(row.TryGetValue("speed", speed));
    EXPECT_FLOAT_EQ(speed, 1.5f);
    EXPECT_TRUE(row.TryGetValue("flag", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(row.TryGetValue("name", name));
    EXPECT_EQ(name, "n");
    EXPECT_TRUE(row.TryGetValue("lanes", lanes));
    EXPECT_EQ(lanes, (std::vector<int>{0, 2}));
    // The JSON gives the enumeration as its number, and the lookup needs a variable of the
    // enumeration type.
    EXPECT_TRUE(row.TryGetValue("kind", kind));
    EXPECT_EQ(kind, TestKind::Big);

    // A mismatch is the caller's error: an int is no float, and an enumeration is no int.
    float asFloat = 0;
    int asInt = 0;
    // A wrong type throws, while an unknown name only returns false, so a mistake in the calling
    // code cannot pass for missing data.
    EXPECT_THROW(row.TryGetValue("heroHealth", asFloat), InvalidCastException);
    EXPECT_THROW(row.TryGetValue("kind", asInt), InvalidCastException);

    // The id is not a field of the dictionary; an unknown field answers the default.
    std::string id = "x";
    // A failed lookup also overwrites the output: "x" becomes empty here, and the 5 below becomes
    // 0. Callers cannot preset their own default.
    EXPECT_FALSE(row.TryGetValue("id", id));
    EXPECT_EQ(id, "");
    asInt = 5;
    EXPECT_FALSE(row.TryGetValue("missing", asInt));
    EXPECT_EQ(asInt, 0);
}

// The row is changed after reading and the lookup has to show the change. A dictionary holding
// copies would still answer "before" and a list with only 1.
TEST(ConfigDataModel, TheDictionaryRefersToTheRowsOwnStringsAndLists) {
    auto config = ReadConfigJson<TestConfig>(R"({"rows": [{"name": "before", "lanes": [1]}]})");
    TestRow& row = *config->rows[0];
    row.name = "after";
    row.lanes.push_back(2);
    std::string name;
    std::vector<int> lanes;
    row.TryGetValue("name", name);
    row.TryGetValue("lanes", lanes);
    EXPECT_EQ(name, "after");
    EXPECT_EQ(lanes, (std::vector<int>{1, 2}));
}

// Unknown members are skipped at both levels, even nested ones, and a null leaves speed at 0
// instead of failing.
TEST(ConfigDataModel, JsonMappingAssignsPresentMembersAndIgnoresUnknownOnes) {
    auto config = ReadConfigJson<TestConfig>(
        R"({"rows": [{"id": "a", "health": 9, "unknown": {"deep": [1]}, "speed": null}], "other": 1})");
    const TestRow& row = *config->rows[0];
    EXPECT_EQ(row.heroHealth, 0);  // "health" names no field
    EXPECT_FLOAT_EQ(row.speed, 0);
    EXPECT_TRUE(ReadConfigJson<TestConfig>("{}")->rows.empty());
}

TEST(ConfigDataModel, ATextThatDoesNotFitTheLayoutIsRefusedWhole) {
    // The numeric cases sit outside their types: 3000000000 exceeds the int maximum of 2147483647,
    // and 1e300 and -1e39 fit a double but not a float, whose limit is about 3.4e38. One bad
    // element is enough to refuse the whole text.
    for (const char* text : {"", "not json", "[1, 2]", R"({"rows": {}})", R"({"rows": [1]})",
                             R"({"rows": [{"heroHealth": "ten"}]})", R"({"rows": [{"heroHealth": 1.5}]})",
                             R"({"rows": [{"heroHealth": 3000000000}]})", R"({"rows": [{"flag": 1}]})",
                             R"({"rows": [{"lanes": [1, "x"]}]})", R"({"rows": [{"id": 5}]})",
                             R"({"rows": [{"speed": 1e300}]})", R"({"rows": [{"speed": -1e39}]})"}) {
        EXPECT_THROW(ReadConfigJson<TestConfig>(text), ConfigReadError) << text;
    }
    // The accepted side of the same limits: 2.0 has no fraction and so fits an int, and the
    // largest float is still read exactly.
    EXPECT_EQ(ReadConfigJson<TestConfig>(R"({"rows": [{"heroHealth": 2.0}]})")->rows[0]->heroHealth, 2);
    EXPECT_EQ(ReadConfigJson<TestConfig>(R"({"rows": [{"speed": 3.4028235e38}]})")->rows[0]->speed,
              std::numeric_limits<float>::max());
}

TEST(ConfigDataModel, CheckedReadRefusesAnInconsistentConfiguration) {
    // The plain read accepts a config without rows, as the "{}" case above shows; only the checked
    // read refuses it. A single empty row is enough to pass.
    EXPECT_THROW(ReadCheckedConfigJson<TestConfig>(R"({"rows": []})"), ConfigReadError);
    EXPECT_EQ(ReadCheckedConfigJson<TestConfig>(R"({"rows": [{}]})")->rows.size(), 1u);
}

TEST(ConfigDataModel, EachReadBecomesTheCurrentInstance) {
    auto first = ReadConfigJson<TestConfig>("{}");
    auto second = ReadConfigJson<TestConfig>("{}");
    EXPECT_TRUE(AConfigData::m_hasInstance);
    // The instance is held weakly, so the test keeps second alive while it compares. The latest
    // read wins even though first still exists.
    EXPECT_EQ(AConfigData::m_instance.lock(), second);
}

}  // namespace
