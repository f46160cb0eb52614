/*
 * Turns a time into a UUID: Guid splits the nanoseconds into x, y and z, asks a CounterSet for the
 * counter of that triple, and lays out the fields, the counter and random bytes, high byte first.
 * The lock covers just the counter step, since the arithmetic and the byte layout work on local
 * values.
 */
#include "installation_token/implementation/Uuid7.h"

#include <mutex>

#include "engine/platform/SecureRandom.h"
#include "engine/platform/UtcClock.h"

namespace qmodules::installation_token {
namespace {

struct CounterSet {
    std::int64_t x = 0, y = 0, z = 0;
    std::uint32_t counter = 0;

    std::uint32_t Next(std::int64_t nx, std::int64_t ny, std::int64_t nz) {
        if (nx == x && ny == y && nz == z) {
            if (counter < Uuid7::MaxCounter) ++counter;
        } else {
            // Only the latest triple is remembered, so going back to an earlier time starts at 0
            // again.
            counter = 0;
            x = nx;
            y = ny;
            z = nz;
        }
        return counter;
    }
};

std::mutex g_mutex;
CounterSet g_passedTime;
CounterSet g_clockTime;

void PutBigEndian(std::uint8_t* out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<std::uint8_t>(value & 0xff);
        value >>= 8;
    }
}

}  // namespace

std::string Uuid::ToString() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xf];
    }
    return text;
}

std::int64_t Uuid7::TimeNs() {
    using engine::platform::UtcClock;
    return (UtcClock::NowTicks() - UtcClock::UnixEpochTicks) * 100;
}

Uuid Uuid7::Guid(std::optional<std::int64_t> asOfNs) {
    if (asOfNs && *asOfNs == 0) return Uuid{};
    const std::int64_t ns = asOfNs ? *asOfNs : TimeNs();

    constexpr std::int64_t D = 16'000'000'000;
    // For 1'700'000'000'123'456'789 ns, x is 106250000 (06553f10), the remainder 123456789 gives y
    // = 505 (01f9), and what is left of that gives z = 2781 (add). Multiplying before dividing
    // keeps the fraction, and r1 * 65536 stays below about 1.05e15, so it fits 64 bits.
    const std::int64_t x = ns / D;
    const std::int64_t r1 = ns % D;
    const std::int64_t y = (r1 * 65536) / D;
    const std::int64_t r2 = (r1 * 65536) % D;
    const std::int64_t z = (r2 * 4096) / D;

    std::uint32_t counter;
    {
        std::lock_guard lock(g_mutex);
        counter = (asOfNs ? g_passedTime : g_clockTime).Next(x, y, z);
    }

    Uuid uuid;
    std::uint8_t* tail = uuid.bytes.data() + 8;
    engine::platform::SecureRandomBytes(std::span<std::uint8_t>(tail, 8));
    // Must follow the random fill, whose first two bytes are replaced here. The counter is at most
    // 16383, so its high part fits in 6 bits and this byte stays within 0x80 to 0xbf.
    tail[0] = static_cast<std::uint8_t>(0x80 | (counter >> 8));
    tail[1] = static_cast<std::uint8_t>(counter & 0xff);

    PutBigEndian(uuid.bytes.data(), static_cast<std::uint32_t>(x), 4);
    PutBigEndian(uuid.bytes.data() + 4, static_cast<std::uint16_t>(y), 2);
    // z is at most 4095, so adding it leaves the version digit 7 alone.
    PutBigEndian(uuid.bytes.data() + 6, static_cast<std::uint16_t>(0x7000 + z), 2);
    return uuid;
}

std::string Uuid7::String(std::optional<std::int64_t> asOfNs) {
    return Guid(asOfNs).ToString();
}

}  // namespace qmodules::installation_token
