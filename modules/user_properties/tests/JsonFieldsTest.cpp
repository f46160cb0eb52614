/*
 * Checks the conversion between data classes and JSON through WriteJsonFields and ReadJsonFields.
 * ProbeData serves the small round trip, and Wide adds further field types. The tests fix the
 * exact text written, the treatment of numbers that are not finite, the limits of integers and
 * floats, and that a failed read leaves the target as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ProbeTracker.h"
#include "user_properties/data/JsonFields.h"

using namespace qmodules::user_properties;
using userpropertiestest::ProbeData;

namespace {

// Has field types that ProbeData lacks: bool, 64-bit integer, double, plain string and an optional
// integer.
struct Wide {
    bool flag = false;
    std::int64_t big = 0;
    double amount = 0;
    std::string text;
    std::optional<std::int32_t> maybe;

    // The order of this tuple is the order of the members in the written JSON.
    static auto JsonFields() {
        return std::make_tuple(JsonField("flag", &Wide::flag), JsonField("big", &Wide::big),
                               JsonField("amount", &Wide::amount), JsonField("text", &Wide::text),
                               JsonField("maybe", &Wide::maybe));
    }
};

}  // namespace

TEST(JsonFields, Hello) {
    // A data class lists its fields once; they are written in that order and read back.
    ProbeData data;
    data.count = 3;
    data.seconds = 125.5f;
    const std::string json = WriteJsonFields(data);
    EXPECT_EQ(json, "{\"count\":3,\"seconds\":125.5,\"label\":null}");
    ProbeData back;
    ReadJsonFields(json, back);
    EXPECT_EQ(back.count, 3);
    EXPECT_EQ(back.seconds, 125.5f);
}

TEST(JsonFields, WritesEveryFieldTypeInDeclarationOrder) {
    // 1 << 53 is 9007199254740992, and the quote and line feed in the text must come out escaped.
    Wide wide{true, std::int64_t{1} << 53, 0.1, "a\"b\nc", 7};
    EXPECT_EQ(WriteJsonFields(wide),
              "{\"flag\":true,\"big\":9007199254740992,\"amount\":0.1,\"text\":\"a\\\"b\\nc\",\"maybe\":7}");
    // A float is written as its shortest decimal and reads back as the same float.
    for (float f : {0.1f, 1.0f / 3.0f, 16777217.0f, 1e-30f, -2.5f}) {
        // 16777217 is 2^24 + 1, which a float cannot hold: f is already 16777216 here, and that is
        // the value to get back.
        ProbeData data;
        data.seconds = f;
        ProbeData back;
        ReadJsonFields(WriteJsonFields(data), back);
        EXPECT_EQ(back.seconds, f);
    }
    ProbeData tenth;
    // Widened directly, 0.1f would be written as 0.10000000149011612.
    tenth.seconds = 0.1f;
    EXPECT_EQ(WriteJsonFields(tenth), "{\"count\":0,\"seconds\":0.1,\"label\":null}");
}

TEST(JsonFields, LeavesOutNumbersThatAreNotFinite) {
    Wide wide;
    // JSON has no way to write an infinity, so the member is missing from the text and its name
    // goes to leftOut.
    wide.amount = -std::numeric_limits<double>::infinity();
    std::vector<std::string> leftOut;
    EXPECT_EQ(WriteJsonFields(wide, &leftOut), "{\"flag\":false,\"big\":0,\"text\":\"\",\"maybe\":null}");
    EXPECT_EQ(leftOut, (std::vector<std::string>{"amount"}));
}

TEST(JsonFields, ReadsStrictlyAllOrNothing) {
    struct Case {
        const char* json;
        const char* error;  // null: accepted
    };
    // 5.0 passes as the integer 5 while 1.5 does not. 2147483647 and -2147483648 are the ends of
    // int32, so the cases lie on the upper end and one step past both. 1e39 is more than a float
    // can hold, about 3.4e38. A null suits the optional label and not count.
    const std::vector<Case> cases = {
        {"{}", nullptr},
        {"{\"count\":5,\"unknown\":[1,2]}", nullptr},
        {"{\"count\":5.0}", nullptr},
        {"{\"count\":2147483647}", nullptr},
        {"{\"count\":2147483648}", "member \"count\" is not an integer in range"},
        {"{\"count\":-2147483649}", "member \"count\" is not an integer in range"},
        {"{\"count\":1.5}", "member \"count\" is not an integer in range"},
        {"{\"count\":\"5\"}", "member \"count\" is not an integer"},
        {"{\"count\":null}", "member \"count\" is not an integer"},
        {"{\"seconds\":1e39}", "member \"seconds\" is not a number in range"},
        {"{\"seconds\":true}", "member \"seconds\" is not a number"},
        {"{\"label\":5}", "member \"label\" is not a string"},
        {"{\"label\":null}", nullptr},
        {"[1]", "the JSON is not an object"},
        {"{\"count\":", "the text is not JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        ProbeData data;
        data.count = 1;
        data.seconds = 2;
        data.label = "kept";
        if (!c.error) {
            EXPECT_NO_THROW(ReadJsonFields(c.json, data));
            continue;
        }
        try {
            ReadJsonFields(c.json, data);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        // These values differ from the defaults, so a reset would show as well as a partial read.
        EXPECT_EQ(data.count, 1);
        EXPECT_EQ(data.seconds, 2.f);
        EXPECT_EQ(data.label, "kept");
    }

    // Members that are missing keep their values; a later bad member undoes the earlier good ones.
    ProbeData data;
    data.label = "kept";
    ReadJsonFields("{\"count\":5}", data);
    EXPECT_EQ(data.count, 5);
    EXPECT_EQ(data.label, "kept");
    // count is valid and comes first, yet 6 must not stay behind once label fails.
    EXPECT_THROW(ReadJsonFields("{\"count\":6,\"label\":1}", data), std::invalid_argument);
    EXPECT_EQ(data.count, 5);

    Wide wide;
    // Members are found by name: flag comes last in this text and first in the class.
    ReadJsonFields("{\"big\":-9223372036854775808,\"maybe\":null,\"flag\":true}", wide);
    EXPECT_EQ(wide.big, std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(wide.flag);
    // 9223372036854775808 is 2^63, one more than an int64 holds.
    EXPECT_THROW(ReadJsonFields("{\"big\":9223372036854775808}", wide), std::invalid_argument);
    EXPECT_THROW(ReadJsonFields("{\"flag\":1}", wide), std::invalid_argument);
}
