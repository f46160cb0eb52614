/*
 * Turns stored bytes of several Unicode encodings into well-formed UTF-8. A leading byte-order
 * mark selects the decoder and is dropped; without one the bytes are taken as UTF-8. Malformed
 * input is not reported as an error: U+FFFD takes its place and decoding goes on.
 */
#include "persistent_storage/implementation/StoredText.h"

#include <cstdint>

namespace qmodules::persistent_storage {
namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Expects a scalar value, which callers ensure with IsScalar or by construction. For example
// 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsScalar(char32_t cp) {
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// Length of the well-formed UTF-8 sequence at `i`, or 0 when it is malformed.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    std::size_t length;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; this check also keeps the loop below
    // within bounds.
    if (i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Indexed by length, this rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two
    // bytes must reach.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || !IsScalar(cp)) return 0;
    return length;
}

// The caller must ensure that i + width stays within s. Bytes are taken most significant first, so
// little-endian 41 00 reads index 1, then 0, giving 0x0041.
std::uint32_t Unit(std::string_view s, std::size_t i, std::size_t width, bool bigEndian) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < width; ++k) {
        const auto b = static_cast<unsigned char>(s[i + (bigEndian ? k : width - 1 - k)]);
        v = (v << 8) | b;
    }
    return v;
}

std::string FromUtf16(std::string_view s, bool bigEndian) {
    std::string out;
    std::size_t i = 0;
    for (; i + 2 <= s.size(); i += 2) {
        char32_t u = Unit(s, i, 2, bigEndian);
        if (u >= 0xD800 && u <= 0xDBFF && i + 4 <= s.size()) {
            char32_t low = Unit(s, i + 2, 2, bigEndian);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                // Skips the low half; the loop's own step skips the high one.
                i += 2;
                continue;
            }
        }
        // An unpaired surrogate is replaced alone, so the unit after it is still decoded in its
        // own right.
        AppendUtf8(out, IsScalar(u) ? u : kReplacement);
    }
    if (i < s.size()) AppendUtf8(out, kReplacement);
    return out;
}

std::string FromUtf32(std::string_view s, bool bigEndian) {
    std::string out;
    std::size_t i = 0;
    for (; i + 4 <= s.size(); i += 4) {
        char32_t u = Unit(s, i, 4, bigEndian);
        AppendUtf8(out, IsScalar(u) ? u : kReplacement);
    }
    // One to three leftover bytes become a single replacement.
    if (i < s.size()) AppendUtf8(out, kReplacement);
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}
}  // namespace

std::string ToValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = SequenceLength(text, i);
        if (n == 0) break;
        i += n;
    }
    // Text that is already valid is copied in one piece; otherwise the valid prefix is kept and
    // repair starts at the first bad byte.
    if (i == text.size()) return std::string(text);
    std::string out(text.substr(0, i));
    while (i < text.size()) {
        std::size_t n = SequenceLength(text, i);
        if (n == 0) {
            AppendUtf8(out, kReplacement);
            // Advancing by one byte lets decoding resume at the next valid lead byte; a truncated
            // E2 82 therefore yields two replacements.
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string DecodeStoredText(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (StartsWith(bytes, "\xEF\xBB\xBF"sv)) return ToValidUtf8(bytes.substr(3));
    // Must come before the UTF-16 test, since FF FE also begins this mark. The sv suffix keeps the
    // embedded zero bytes in the literal's length.
    if (StartsWith(bytes, "\xFF\xFE\x00\x00"sv)) return FromUtf32(bytes.substr(4), false);
    if (StartsWith(bytes, "\x00\x00\xFE\xFF"sv)) return FromUtf32(bytes.substr(4), true);
    if (StartsWith(bytes, "\xFF\xFE"sv)) return FromUtf16(bytes.substr(2), false);
    if (StartsWith(bytes, "\xFE\xFF"sv)) return FromUtf16(bytes.substr(2), true);
    return ToValidUtf8(bytes);
}

}  // namespace qmodules::persistent_storage
