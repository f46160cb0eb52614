#include <gtest/gtest.h>

#include <regex>

#include "engine/platform/UtcClock.h"
#include "installation_token/implementation/Uuid7.h"

using namespace qmodules::installation_token;
using engine::platform::ScopedUtcClockSource;
using engine::platform::UtcClock;

namespace {
constexpr std::int64_t kVectorNs = 1'700'000'000'123'456'789;

// The counter field of a UUID (bits 2..15 of byte 8 and byte 9).
std::uint32_t Counter(const Uuid& uuid) {
    return ((uuid.bytes[8] & 0x3f) << 8) | uuid.bytes[9];
}
// A clock that reads `ns` (a multiple of 100).
ScopedUtcClockSource FixedClock(std::int64_t ns) {
    return ScopedUtcClockSource([ns] { return UtcClock::UnixEpochTicks + ns / 100; });
}
}  // namespace

TEST(Uuid7, Hello) {
    const std::string text = Uuid7::String();
    EXPECT_TRUE(std::regex_match(
        text, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << text;
}

TEST(Uuid7, TestVectorAndCounterForThePassedTime) {
    Uuid7::Guid(kVectorNs - 1'000'000);  // another time: the next call starts a new sequence
    const std::string first = Uuid7::String(kVectorNs);
    const std::string second = Uuid7::String(kVectorNs);
    EXPECT_EQ(first.substr(0, 23), "06553f10-01f9-7add-8000");
    EXPECT_EQ(second.substr(0, 23), "06553f10-01f9-7add-8001");
    EXPECT_NE(first.substr(24), second.substr(24));  // 48 random bits each

    EXPECT_EQ(Uuid7::String(0), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(Uuid7::String(kVectorNs).substr(19, 4), "8002");  // the nil UUID did not count
}

TEST(Uuid7, ClockReadsAndPassedTimesKeepSeparateCounters) {
    constexpr std::int64_t ns = 1'700'000'000'123'456'700;
    {
        auto other = FixedClock(ns - 1'000'000);
        Uuid7::Guid();
    }
    Uuid7::Guid(ns - 1'000'000);
    auto clock = FixedClock(ns);
    EXPECT_EQ(Uuid7::TimeNs(), ns);
    EXPECT_EQ(Counter(Uuid7::Guid(ns)), 0u);
    EXPECT_EQ(Counter(Uuid7::Guid()), 0u);
    EXPECT_EQ(Counter(Uuid7::Guid(ns)), 1u);
    EXPECT_EQ(Counter(Uuid7::Guid(ns)), 2u);
    EXPECT_EQ(Counter(Uuid7::Guid()), 1u);
    EXPECT_EQ(Uuid7::Guid().ToString().substr(0, 18), Uuid7::String(ns).substr(0, 18));  // same time fields
}

TEST(Uuid7, CounterSaturatesAtFourteenBits) {
    constexpr std::int64_t ns = 1'650'000'000'000'000'000;
    Uuid7::Guid(ns - 1'000'000);
    Uuid last;
    for (std::uint32_t i = 0; i <= Uuid7::MaxCounter; ++i) {
        last = Uuid7::Guid(ns);
        ASSERT_EQ(Counter(last), i);
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Counter(Uuid7::Guid(ns)), Uuid7::MaxCounter);
    EXPECT_EQ(Uuid7::String(ns).substr(19, 4), "bfff");   // variant bits 10 kept over a full counter
    EXPECT_EQ(Counter(Uuid7::Guid(ns + 1'000'000)), 0u);  // a new time starts again
}
