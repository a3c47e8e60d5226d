/*
 * Turns the logic's single-byte Latin-1 texts, and file-system names, into the bytes an export
 * writes in the chosen encoding.
 */
#include "export/TextEncoding.h"

#include "core/Utf8Text.h"

namespace skarna {

std::string encodedText(std::string_view latin1, TextEncoding encoding) {
    if (encoding == TextEncoding::Latin1) return std::string(latin1);
    std::string text;
    // Room for one extra byte per eighth of the input; more bytes from 0x80 on only make the
    // string grow.
    text.reserve(latin1.size() + latin1.size() / 8);
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            // Two-byte UTF-8 form: the micro sign 0xB5 gives 0xC0 | (0xB5 >> 6) = 0xC2, then 0x80
            // | 0x35 = 0xB5.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

std::string encodedFileName(std::string_view name, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8 && isUtf8(name)) return std::string(name);
    return encodedText(latin1NameText(name), encoding);
}

}  // namespace skarna
