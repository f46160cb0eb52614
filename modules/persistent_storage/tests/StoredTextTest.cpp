/*
 * Feeds byte strings to DecodeStoredText and ToValidUtf8 and compares the UTF-8 that comes back.
 * Inputs with a byte order mark cover UTF-8 and both byte orders of UTF-16 and UTF-32; malformed
 * input must yield U+FFFD instead of an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "persistent_storage/implementation/StoredText.h"

using namespace qmodules::persistent_storage;
using namespace std::string_literals;

TEST(StoredText, Hello) {
    EXPECT_EQ(DecodeStoredText("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(ToValidUtf8("caf\xE9"), "caf\xEF\xBF\xBD");  // a Latin-1 byte is not UTF-8
}

TEST(StoredText, AByteOrderMarkSelectsTheDecodingAndIsDropped) {
    const std::string euro = "\xE2\x82\xAC";
    const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E, a surrogate pair in UTF-16
    EXPECT_EQ(DecodeStoredText("\xEF\xBB\xBF"
                               "a" +
                               euro),
              "a" + euro);
    // The s suffix keeps the embedded zero bytes. The last four bytes are the units D834 and DD1E,
    // which combine to U+1D11E.
    EXPECT_EQ(DecodeStoredText("\xFF\xFE"
                               "a\0\xAC\x20\x34\xD8\x1E\xDD"s),
              "a" + euro + clef);
    EXPECT_EQ(DecodeStoredText("\xFE\xFF"
                               "\0a\x20\xAC\xD8\x34\xDD\x1E"s),
              "a" + euro + clef);
    // This mark begins with the UTF-16 one, FF FE, so the longer mark has to win.
    EXPECT_EQ(DecodeStoredText("\xFF\xFE\0\0"
                               "a\0\0\0\x1E\xD1\x01\0"s),
              "a" + clef);
    EXPECT_EQ(DecodeStoredText("\0\0\xFE\xFF"
                               "\0\0\0a\0\x01\xD1\x1E"s),
              "a" + clef);
    EXPECT_EQ(DecodeStoredText(""), "");
}

TEST(StoredText, MalformedSequencesBecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    // Each rejected byte gets its own replacement, so two bytes give two.
    EXPECT_EQ(ToValidUtf8("\xC0\xAF"), r + r);                  // overlong
    EXPECT_EQ(ToValidUtf8("\xED\xA0\x80"), r + r + r);          // a UTF-16 surrogate
    EXPECT_EQ(ToValidUtf8("\xF4\x90\x80\x80"), r + r + r + r);  // past U+10FFFF
    EXPECT_EQ(ToValidUtf8("ok\xE2\x82"), "ok" + r + r);         // cut short
    // In UTF-16 the replacement is per unit: two bytes, one character.
    EXPECT_EQ(DecodeStoredText("\xFF\xFE"
                               "\x00\xD8"s),
              r);  // a lone high surrogate
}
