/*
 * Checks utf8SequenceAt, which gives the character and byte length of a well-formed multi-byte
 * UTF-8 sequence at a position or nothing. It also checks latin1NameText, which turns a UTF-8 file
 * name into Latin-1.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Utf8Text.h"

namespace skarna {
namespace {

TEST(Utf8Text, OnlyValidSequencesAreCharacters) {
    struct Case {
        const char* name;
        std::string text;
        char32_t character;  // 0: no character starts at the text's start
        std::size_t length;
    };
    const Case cases[] = {
        {"two bytes", "\xC3\x9C", U'\u00DC', 2},
        {"three bytes", "\xE2\x82\xAC", U'\u20AC', 3},
        {"four bytes", "\xF0\x9F\x9B\xB0", U'\U0001F6F0', 4},
        {"ASCII is no sequence", "A", 0, 0},
        {"a Latin-1 letter before a letter", "\xE4hlt", 0, 0},
        {"a Latin-1 letter before the micro sign", "\xC4\xB5", U'\u0135', 2},  // the rare valid case
        {"a lone continuation byte", "\xB5", 0, 0},
        {"cut off", "\xE2\x82", 0, 0},
        {"overlong two bytes", "\xC0\x80", 0, 0},
        {"overlong three bytes", "\xE0\x80\x80", 0, 0},
        {"a surrogate", "\xED\xA0\x80", 0, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sequence = utf8SequenceAt(c.text, 0);
        // ASCII, cut-off, overlong, surrogate and above-U+10FFFF bytes all give no sequence, so
        // plain Latin-1 text is only rarely mistaken for UTF-8.
        ASSERT_EQ(sequence.has_value(), c.character != 0);
        if (sequence) {
            EXPECT_EQ(sequence->character, c.character);
            EXPECT_EQ(sequence->length, c.length);
        }
    }
}

TEST(Utf8Text, ANameInLatin1) {
    EXPECT_EQ(latin1NameText("pass.kss"), "pass.kss");
    // U+00DC fits in Latin-1 and becomes the single byte 0xDC; the euro sign does not and becomes
    // '?'.
    EXPECT_EQ(latin1NameText("\xC3\x9C" "berflug \xE2\x82\xAC.kss"), "\xDC" "berflug ?.kss");
    // Not UTF-8: the name is taken as Latin-1 already.
    EXPECT_EQ(latin1NameText("\xDC" "berflug.kss"), "\xDC" "berflug.kss");
}

}  // namespace
}  // namespace skarna
