/*
 * Checks the formatter against a table of amounts that covers changes of suffix, both signs and
 * both ends of the 64-bit range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/services/currency/CurrencyFormatter.h"

using game::CurrencyFormatter;

TEST(CurrencyFormatter, Hello) {
    EXPECT_EQ(CurrencyFormatter::ToShortenedCurrency(1500), "1.5K");
}

TEST(CurrencyFormatter, ShortForms) {
    struct Case {
        std::int64_t number;
        const char* expected;
    };
    // 10050 is cut to "100" and loses the zero after the point, giving "10K"; 100000 has no point,
    // so its zeros stay.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {-999, "-999"},
        {1000, "1K"},
        {1500, "1.5K"},
        {12345, "12.3K"},
        {10050, "10K"},
        {100000, "100K"},
        {123456, "123K"},
        {1000000, "1M"},
        {1050000, "1.05M"},
        {-2500, "-2.5K"},
        {999999999999999, "999T"},
        {1234567890123456, "1.23aa"},
        {123456789012345678, "123aa"},
        {std::numeric_limits<std::int64_t>::max(), "9.22ab"},
        {std::numeric_limits<std::int64_t>::min(), "-9.22ab"},
    };
    for (const Case& c : cases) {
        // The number is streamed so that a failure names its row.
        EXPECT_EQ(CurrencyFormatter::ToShortenedCurrency(c.number), c.expected) << c.number;
    }
}
