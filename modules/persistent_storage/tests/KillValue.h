#pragma once
// The values of the kill test: each carries its sequence number and a body derived from it, so a
// reader can tell a whole value from a torn or mixed one.
#include <cstdint>
#include <optional>
#include <string>

namespace kill_test {

inline const char* const kKey = "KillTestRecord";

inline std::string MakeValue(std::uint64_t seq) {
    std::string value = "seq=" + std::to_string(seq) + ";";
    std::uint64_t x = seq * 0x9E3779B97F4A7C15ull + 1;
    const std::size_t length = 2000 + seq % 3000;  // sizes vary from write to write
    while (value.size() < length) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        value += "0123456789abcdef"[x & 15];
        if ((x >> 8) % 61 == 0) value += "\xE2\x82\xAC\n";
    }
    return value;
}

// The sequence number of a whole value, or nothing.
inline std::optional<std::uint64_t> SequenceOf(const std::string& value) {
    if (value.rfind("seq=", 0) != 0) return std::nullopt;
    const auto end = value.find(';');
    if (end == std::string::npos || end == 4) return std::nullopt;
    std::uint64_t seq = 0;
    for (std::size_t i = 4; i < end; ++i) {
        if (value[i] < '0' || value[i] > '9') return std::nullopt;
        seq = seq * 10 + static_cast<std::uint64_t>(value[i] - '0');
    }
    if (MakeValue(seq) != value) return std::nullopt;
    return seq;
}

}  // namespace kill_test
