/*
 * Checks how an event collects named parameters, which kind each value is stored as, how values
 * turn into text, and when the parameter map goes back to its pool. An event works as a handle:
 * its copies and a ProxyAnalyticsEventData view refer to one map, so a parameter added through one
 * of them shows in the others. Most expectations compare one string that Text builds from the
 * event's map.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analytics_core/api/AnalyticsEventData.h"
#include "analytics_core/api/AnalyticsService.h"
#include "analytics_core/api/ProxyAnalyticsEventData.h"

using namespace qmodules::analytics_core;

namespace {
std::string Text(const AnalyticsEventData& e) {
    return AnalyticsService::FormatParameters(e.GetParameters());
}
}  // namespace

TEST(AnalyticsEventData, Hello) {
    AnalyticsEventData event("LEVEL_WON");
    event.AddParameter("level", 3);
    event.AddParameter("time", 12.5f);
    event.AddParameter("hero", "knight");
    EXPECT_EQ(event.EventName(), "LEVEL_WON");
    EXPECT_EQ(Text(event), "level=3, time=12.5, hero=knight");
}

TEST(AnalyticsEventData, EmptyNamesAndKeysAreRefusedWithTheirParameterName) {
    try {
        AnalyticsEventData event("");
        FAIL() << "an empty name was accepted";
    } catch (const ArgumentNullError& e) {
        EXPECT_EQ(e.ParamName(), "eventName");
    }
    AnalyticsEventData event("E");
    try {
        event.AddParameter("", 1);
        FAIL() << "an empty key was accepted";
    } catch (const ArgumentNullError& e) {
        EXPECT_EQ(e.ParamName(), "key");
    }
    // A default string_view has a null data pointer as well as size zero, and it is refused just
    // like the empty literal.
    EXPECT_THROW(event.AddParameter(std::string_view(), "x"), ArgumentNullError);
    EXPECT_TRUE(event.GetParameters().empty());
}

TEST(AnalyticsEventData, EachOverloadStoresItsKindAndAKeyKeepsItsPlace) {
    AnalyticsEventData event("E");
    event.AddParameter("a", 1.5f);
    event.AddParameter("b", std::int64_t{1} << 40);
    event.AddParameter("c", std::string("text"));
    event.AddParameter("d", true);
    // The null pointer is stored as the null kind, not as an empty string, so it later prints as
    // "null".
    event.AddParameter("e", static_cast<const char*>(nullptr));
    event.AddParameter("f", nlohmann::ordered_json{{"x", 1}});
    event.AddParameter("g", 2.25L);
    // The reference is taken once and read again after the later AddParameter, so it must show the
    // event's live map, not a snapshot.
    const auto& map = event.GetParameters();
    EXPECT_TRUE(std::holds_alternative<double>(*map.Find("a")));
    EXPECT_EQ(std::get<double>(*map.Find("a")), 1.5);
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(*map.Find("b")));
    EXPECT_TRUE(std::holds_alternative<std::string>(*map.Find("c")));
    EXPECT_TRUE(std::holds_alternative<bool>(*map.Find("d")));  // not a string
    EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(*map.Find("e")));
    EXPECT_TRUE(std::holds_alternative<nlohmann::ordered_json>(*map.Find("f")));
    EXPECT_TRUE(std::holds_alternative<double>(*map.Find("g")));

    event.AddParameter("a", 2);  // replaces the double in its place, as a 32-bit integer
    EXPECT_TRUE(std::holds_alternative<std::int32_t>(*map.Find("a")));
    EXPECT_EQ(map.begin()->Key, "a");
    EXPECT_EQ(map.size(), 7u);
    EXPECT_EQ(map.Find("missing"), nullptr);
}

TEST(AnalyticsEventData, TextFormsOfEveryKind) {
    struct Case {
        ParameterValue value;
        std::string text;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot represent, so its exact text proves that
    // 64-bit integers never pass through a double. The JSON case expects "b" before "a": members
    // keep their insertion order.
    const std::vector<Case> cases = {
        {nullptr, "null"},
        {true, "True"},
        {false, "False"},
        {std::int32_t{-7}, "-7"},
        {std::int64_t{9007199254740993}, "9007199254740993"},
        {1.0, "1"},
        {0.1, "0.1"},
        {1e21, "1e+21"},
        {std::string("a b"), "a b"},
        {nlohmann::ordered_json{{"b", 1}, {"a", {true}}}, "{\"b\":1,\"a\":[true]}"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToText(c.value), c.text);

    AnalyticsEventData empty("E");
    EXPECT_EQ(Text(empty), "none");
    empty.AddParameter("gone", nullptr);
    empty.AddParameter("n", 1);
    EXPECT_EQ(Text(empty), "gone=null, n=1");
}

TEST(AnalyticsEventData, CopiesShareOneMapThatReturnsToThePoolOnce) {
    // The counts below are relative to this one, because the pool is shared by the whole process.
    // While the event's map is in use, the pool is expected to hold one fewer.
    const auto pooledBefore = ParameterMap::Pool::PooledCount();
    AnalyticsEventData event("E");
    event.AddParameter("k", 1);
    AnalyticsEventData copy = event;
    {
        // The inner scope bounds the view's life: its destruction at the closing brace is the
        // release that sends the map back.
        const ProxyAnalyticsEventData view(event);
        copy.AddParameter("added", 2);  // every copy sees it
        EXPECT_EQ(Text(event), "k=1, added=2");
        EXPECT_EQ(view.Parameters().size(), 2u);

        event.Dispose();
        copy.Dispose();
        copy.Dispose();  // a second dispose of a copy does nothing
        // The view still holds the map; it goes back only when the last holder lets go.
        EXPECT_EQ(view.Parameters().size(), 2u);
        EXPECT_EQ(ParameterMap::Pool::PooledCount() + 1, pooledBefore);
    }
    // Equality also rules out a double return: the repeated dispose of `copy` must not put the map
    // in the pool twice.
    EXPECT_EQ(ParameterMap::Pool::PooledCount(), pooledBefore);
    // After disposal the handle refuses writes with an exception, but reading it still works and
    // gives an empty map.
    EXPECT_THROW(copy.AddParameter("late", 1), std::logic_error);
    EXPECT_TRUE(copy.GetParameters().empty());
}
