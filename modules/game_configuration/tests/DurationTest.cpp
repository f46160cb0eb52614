/*
 * Checks how a number of seconds is worded as a duration and how many seconds each interval lasts.
 */
#include <gtest/gtest.h>

#include "game_configuration/data/Duration.h"

using qmodules::game_configuration::Duration;

namespace {

TEST(Duration, Hello) {
    EXPECT_EQ(Duration(7200).ToString(), "2 hours");
}

// The number is divided by the largest unit it reaches: 5400 / 3600 gives "1.5 hours", while 59
// stays in seconds. The singular is used at exactly 1. The result of 100 / 60 is printed with the
// digits of a float, so a change in number formatting shows up here.
TEST(Duration, ReadsInItsLargestFittingUnit) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {0, ""},
        {0.5f, ""},
        {1, "1 second"},
        {2, "2 seconds"},
        {59, "59 seconds"},
        {60, "1 minute"},
        {90, "1.5 minutes"},
        {100, "1.6666666 minutes"},
        {3600, "1 hour"},
        {5400, "1.5 hours"},
        {86400, "1 day"},
        {172800, "2 days"},
        {604800, "1 week"},
        {1209600, "2 weeks"},
        {-5, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Duration(c.seconds).ToString(), c.text) << c.seconds;
}

TEST(Duration, IntervalsLastTheirFixedSeconds) {
    EXPECT_EQ(Duration::Seconds(Duration::Interval::SECOND), 1);
    EXPECT_EQ(Duration::Seconds(Duration::Interval::MINUTE), 60);
    EXPECT_EQ(Duration::Seconds(Duration::Interval::HOUR), 3600);
    EXPECT_EQ(Duration::Seconds(Duration::Interval::DAY), 86400);
    EXPECT_EQ(Duration::Seconds(Duration::Interval::WEEK), 604800);
}

}  // namespace
