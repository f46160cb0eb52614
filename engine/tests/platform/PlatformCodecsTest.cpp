/*
 * Checks the platform layer's gzip, MD5, secure random and UTC clock functions, partly against
 * values fixed outside the code: gzip header bytes, known digests and a date worked out in ticks.
 * The gzip tests pass data through GzipCompress and back through GzipDecompress, then give the
 * latter damaged or oversized input and expect GzipError. The tests share no objects, and the
 * clock test replaces the time source for one block only.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/platform/Gzip.h"
#include "engine/platform/Md5.h"
#include "engine/platform/SecureRandom.h"
#include "engine/platform/UtcClock.h"

using namespace engine::platform;

TEST(PlatformCodecs, Hello) {
    std::string packed = GzipCompress("hello");
    EXPECT_EQ(GzipDecompress(packed), "hello");
    EXPECT_EQ(Md5Hex("hello"), "5d41402abc4b2a76b9719d911017c592");
    std::array<std::uint8_t, 16> bytes{};
    SecureRandomBytes(bytes);
    EXPECT_GT(UtcClock::NowTicks(), UtcClock::UnixEpochTicks);
}

TEST(PlatformCodecs, GzipWritesOneMinimalMember) {
    for (std::string value : {std::string(), std::string("a"), std::string(100000, 'x')}) {
        std::string packed = GzipCompress(value);
        // A gzip member has a 10-byte header and an 8-byte trailer, so 18 is a floor even for
        // empty input. The assert must stop the test here, because the lines below index into the
        // header.
        ASSERT_GE(packed.size(), 18u);
        // ID1 ID2 CM FLG, then a zero modification time: no name, comment, extra field or header CRC.
        EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1f);
        // The cast matters: where char is signed, 0x8b would compare as -117.
        EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8b);
        EXPECT_EQ(packed[2], 8);
        EXPECT_EQ(packed[3], 0);
        EXPECT_EQ(packed.substr(4, 4), std::string(4, '\0'));
        EXPECT_EQ(GzipDecompress(packed), value);
    }
}

TEST(PlatformCodecs, AKeptCompressorWritesWhatGzipCompressWrites) {
    GzipCompressor compressor;
    // Long, empty, short, long again: anything the compressor kept from one value would show up in
    // the next.
    for (std::string value :
         {std::string(100000, 'x'), std::string(), std::string("hello"), std::string(70000, 'y')}) {
        EXPECT_EQ(compressor.Compress(value), GzipCompress(value));
    }
}

TEST(PlatformCodecs, GzipRejectsAnythingButOneWholeMember) {
    std::string packed = GzipCompress(std::string(5000, 'q') + "tail");
    std::string flipped = packed;
    flipped[flipped.size() - 6] ^= 0x01;  // inside the CRC of the trailer
    std::string notGzip = "plain text";
    for (const std::string& bad : {packed.substr(0, packed.size() / 2), packed.substr(0, packed.size() - 1),
                                   flipped, packed + "x", notGzip, std::string()}) {
        EXPECT_THROW(GzipDecompress(bad), GzipError);
    }
}

TEST(PlatformCodecs, GzipStopsAsSoonAsTheDataPassesTheLimit) {
    const std::string zeros(4 * 1024 * 1024, '\0');
    const std::string packed = GzipCompress(zeros);  // a few kilobytes
    EXPECT_EQ(GzipDecompress(packed, zeros.size()), zeros);
    try {
        // The limit is inclusive: 4194304 bytes pass with a limit of 4194304 and fail with
        // 4194303, the number in the message.
        GzipDecompress(packed, zeros.size() - 1);
        ADD_FAILURE() << "inflated beyond the limit";
    } catch (const GzipError& e) {
        EXPECT_STREQ(e.what(), "gzip data inflates to more than 4194303 bytes");
    }
    // Zero is a real limit, not a way to say unlimited: one byte fails, no bytes pass.
    EXPECT_THROW(GzipDecompress(GzipCompress("a"), 0), GzipError);
    EXPECT_EQ(GzipDecompress(GzipCompress(""), 0), "");
}

TEST(PlatformCodecs, Md5MatchesTheReferenceVectors) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // These 80 characters exceed MD5's 64-byte block, so the digest has to carry over into a
    // second block.
    EXPECT_EQ(Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(PlatformCodecs, SecureRandomFillsEveryByte) {
    std::array<std::uint8_t, 64> a{};
    std::array<std::uint8_t, 64> b{};
    SecureRandomBytes(a);
    SecureRandomBytes(b);
    EXPECT_NE(a, b);
    SecureRandomBytes({});  // an empty span is fine
}

TEST(PlatformCodecs, UtcClockCountsTicksFromYearOne) {
    // 2000-01-01T00:00:00Z is 630822816000000000 ticks after 0001-01-01.
    constexpr std::int64_t kYear2000 = 630'822'816'000'000'000;
    constexpr std::int64_t kUnix2000Seconds = 946'684'800;
    EXPECT_EQ(UtcClock::UnixEpochTicks + kUnix2000Seconds * UtcClock::TicksPerSecond, kYear2000);
    std::int64_t before = UtcClock::SystemNowTicks();
    std::int64_t now = UtcClock::NowTicks();
    EXPECT_LE(before, now);
    EXPECT_LT(now - before, UtcClock::TicksPerSecond);
    {
        ScopedUtcClockSource fixed([] { return kYear2000 + 12345; });
        EXPECT_EQ(UtcClock::NowTicks(), kYear2000 + 12345);
        // 12345 ticks are 1.2345 ms at 10,000 ticks a millisecond, and the fraction is dropped.
        EXPECT_EQ(UtcClock::NowUnixMilliseconds(), kUnix2000Seconds * 1000 + 1);
    }
    // Fails if the fixed source outlives its block, since the year 2000 lies before the earlier
    // reading.
    EXPECT_GE(UtcClock::NowTicks(), now);
}
