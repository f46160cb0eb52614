#pragma once
// Uuid7: version-7 UUIDs with a sub-millisecond time field and a per-time sequence counter.
// The 48-bit Unix time in 1/4096 s (x: 16-second units, y: 1/4096 s within them) is followed by
// 12 more bits of fraction (z, about 59.6 ns) under the version nibble, then the variant bits, a
// 14-bit counter that counts calls with the same (x, y, z) and stops at 16383, and 48 random bits
// from the OS's secure generator.
//
// Calls that pass a time and calls that read the clock keep separate counters. The counters are
// process-wide and guarded, so any thread may call.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qmodules::installation_token {

// A UUID's 16 bytes in the order of its text form.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    // 8-4-4-4-12 lowercase hexadecimal digits.
    std::string ToString() const;
    bool operator==(const Uuid&) const = default;
};

class Uuid7 {
  public:
    Uuid7() = delete;

    static constexpr std::uint32_t MaxCounter = 16383;

    // UTC nanoseconds since the Unix epoch, at the clock's 100-ns resolution.
    static std::int64_t TimeNs();
    // A new UUID for `asOfNs` (nanoseconds since the Unix epoch), or for now. 0 gives the nil UUID
    // and changes no counter.
    static Uuid Guid(std::optional<std::int64_t> asOfNs = std::nullopt);
    // Guid(asOfNs) in text form (36 characters).
    static std::string String(std::optional<std::int64_t> asOfNs = std::nullopt);
};

}  // namespace qmodules::installation_token
