#pragma once

#include <string>
#include <string_view>

namespace skarna {

// How the texts of an export are written. The logic's texts are single-byte
// (Latin-1, the micro sign as 0xB5); some tools expect UTF-8 instead.
enum class TextEncoding { Latin1, Utf8 };

// The single-byte text as the encoding writes it: unchanged for Latin-1; for
// UTF-8 every byte from 0x80 on becomes the two bytes of the same character.
std::string encodedText(std::string_view latin1, TextEncoding encoding);

// A file name (the file system's bytes) as the encoding writes it: a UTF-8
// name as it is in UTF-8, its characters as Latin-1 bytes in Latin-1 ("?" for
// those beyond); a name that is not UTF-8 is taken as Latin-1.
std::string encodedFileName(std::string_view name, TextEncoding encoding);

}  // namespace skarna
