#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace skarna {

// File names are the file system's bytes, UTF-8 on a system of today, while
// the logic's own texts are single-byte (Latin-1). A text that holds both, a
// status line naming a file, is told apart character by character: a valid
// UTF-8 sequence of two to four bytes is one character, every other byte is the
// Latin-1 character of its value. A Latin-1 text practically never holds a
// valid sequence: it would need a letter from "Â" to "ô" followed by a sign
// from 0x80 to 0xBF.

// The character of the UTF-8 sequence of two to four bytes that starts at
// `at`, with its length; nothing when no valid sequence starts there (an ASCII
// byte, a lone or cut-off byte, an overlong form, a surrogate).
struct Utf8Character {
    char32_t character = 0;
    std::size_t length = 0;
};
std::optional<Utf8Character> utf8SequenceAt(std::string_view text, std::size_t at);

// Whether the whole text is UTF-8 (ASCII included).
bool isUtf8(std::string_view text);

// A file name in a single-byte text: a UTF-8 name's characters as their Latin-1
// bytes, "?" for those beyond Latin-1; a name that is not UTF-8 stays as it is.
std::string latin1NameText(std::string_view name);

}  // namespace skarna
