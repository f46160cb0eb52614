#include <gtest/gtest.h>

#include "value_logger/implementation/CompositeFormat.h"

using namespace qmodules::value_logger;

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatComposite(c.format, {c.arg}), c.expected);
    }
}

TEST(CompositeFormat, ErrorsThrowAndAppendNothing) {
    for (const char* bad : {"{", "}", "{a}", "{0", "{1}", "{0:D2}"}) {
        SCOPED_TRACE(bad);
        std::string out = "kept";
        EXPECT_THROW(AppendComposite(out, bad, {MakeFormatArg(1.5)}), FormatError);
        EXPECT_EQ(out, "kept");
    }
}
