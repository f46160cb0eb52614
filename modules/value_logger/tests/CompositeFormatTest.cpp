/*
 * Checks the formatter in three groups: expected texts for valid items, sizes right at the limits,
 * and malformed templates that must throw without touching the output. Each runs from literal
 * templates and needs no logger or other set-up.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "value_logger/implementation/CompositeFormat.h"

using namespace qmodules::value_logger;

// Covers the cases where rounding, padding or order matters: a negative that rounds to zero loses
// its sign, spaces are allowed around the width, and infinities and NaN ignore the specifier.
TEST(CompositeFormat, NumbersAndAlignment) {
    struct Case {
        const char* format;
        FormatArg arg;
        const char* expected;
    };
    const Case cases[] = {
        {"{0:N0}", MakeFormatArg(1234567), "1,234,567"},
        {"{0:N2}", MakeFormatArg(-1234.5), "-1,234.50"},
        {"{0:P0}", MakeFormatArg(0.25), "25 %"},
        {"{0:0.##}", MakeFormatArg(2.5), "2.5"},
        {"{0:0.##}", MakeFormatArg(2.0), "2"},
        {"{0:00}", MakeFormatArg(7), "07"},
        {"{0,5}", MakeFormatArg(42), "   42"},
        {"{0,-5}|", MakeFormatArg(42), "42   |"},
        {"{0:F1}", MakeFormatArg(-0.04), "0.0"},
        {"{0}", MakeFormatArg(1e20f), "1E+20"},
        {"{0}", MakeFormatArg(std::uint16_t{65535}), "65535"},
        {"{0 ,3}|", MakeFormatArg(1), "  1|"},
        {"{0, -3 }|", MakeFormatArg(1), "1  |"},
        {"{0:D99}", MakeFormatArg(7),
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "7"},
        {"{0:F2}", MakeFormatArg(std::numeric_limits<double>::infinity()), "Infinity"},
        {"{0:E3}", MakeFormatArg(std::numeric_limits<double>::quiet_NaN()), "NaN"},
        {"{0:0.0}", MakeFormatArg(-std::numeric_limits<float>::infinity()), "-Infinity"},
    };
    for (const auto& c : cases) {
        // Adds the template to a failure message, since all rows share one assertion.
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatComposite(c.format, {c.arg}), c.expected);
    }
}

TEST(CompositeFormat, WidthsAtTheLimitStillFormat) {
    EXPECT_EQ(FormatComposite("{0,999999}", {MakeFormatArg(1)}).size(), 999999u);
    // 101 characters are "0." and 99 decimals.
    EXPECT_EQ(FormatComposite("{0:F99}", {MakeFormatArg(0.5)}).size(), 101u);
    // A thousand arguments make 999 the last valid index. Only that one holds 2, so the result
    // shows that the right argument was picked.
    std::vector<FormatArg> many(1000, MakeFormatArg(1));
    many.back() = MakeFormatArg(2);
    EXPECT_EQ(FormatComposite("{999}", many), "2");
}

// Every malformed item throws FormatError, never another exception, and appends nothing.
TEST(CompositeFormat, ErrorsThrowAndAppendNothing) {
    for (const char* bad : {"{",
                            "}",
                            "{a}",
                            "{0",
                            "{1}",
                            "{0:D2}",
                            "{ }",
                            "{}",
                            "{ 0}",
                            "{0 0}",
                            "{-1}",
                            "{+1}",
                            "{0,}",
                            "{0,-}",
                            "{0,x}",
                            "{0,5x}",
                            "{0,--5}",
                            "{99999999999999999999}",
                            "{1000000}",
                            "{0,1000000}",
                            "{0,-99999999999}",
                            "{0:F99999999999}",
                            "{0:F100}",
                            "{0:Z}",
                            "x}y"}) {
        SCOPED_TRACE(bad);
        // Starts with text in place, so that a partial append would show.
        std::string out = "kept";
        // The single argument is a fraction on purpose: "{0:D2}" fails because D needs an integer,
        // and "{1}" because there is no second argument.
        EXPECT_THROW(AppendComposite(out, bad, {MakeFormatArg(1.5)}), FormatError);
        EXPECT_EQ(out, "kept");
    }
}
