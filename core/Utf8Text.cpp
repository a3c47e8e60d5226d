/*
 * Decodes UTF-8 by hand. utf8SequenceAt checks one multi-byte sequence, isUtf8 walks a text with
 * it while stepping over ASCII bytes, and latin1NameText converts a name only after isUtf8 has
 * passed for all of it.
 */
#include "core/Utf8Text.h"

namespace skarna {

std::optional<Utf8Character> utf8SequenceAt(std::string_view text, std::size_t at) {
    if (at >= text.size()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t character = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms, and a lead
    // of 0xF5 or more would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        character = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        character = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // Checked first, so that a sequence cut off by the end of the text is rejected before any byte
    // past it is read.
    if (text.size() - at < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        character = character << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and characters beyond U+10FFFF are no characters.
    if ((length == 3 && character < 0x800) || (length == 4 && (character < 0x10000 || character > 0x10FFFF)) ||
        (character >= 0xD800 && character <= 0xDFFF)) {
        return std::nullopt;
    }
    return Utf8Character{character, length};
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const auto sequence = utf8SequenceAt(text, at);
        if (!sequence) return false;
        at += sequence->length;
    }
    return true;
}

std::string latin1NameText(std::string_view name) {
    if (!isUtf8(name)) return std::string(name);
    std::string text;
    text.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        if (static_cast<unsigned char>(name[at]) < 0x80) {
            text += name[at++];
            continue;
        }
        // Because isUtf8 passed, every non-ASCII position here starts a valid sequence. For
        // example, C3 A9 gives U+00E9, which is kept as the byte 0xE9.
        const Utf8Character sequence = *utf8SequenceAt(name, at);
        text += sequence.character <= 0xFF ? static_cast<char>(sequence.character) : '?';
        at += sequence.length;
    }
    return text;
}

}  // namespace skarna
