/*
 * Derives export field names for channels by walking each table caption one character at a time,
 * and tells whether a channel's values are whole numbers from its conversion and its field reader.
 */
#include "archive/ChannelFieldName.h"

#include "core/ChannelTable.h"

namespace skarna {
namespace {

// The micro sign as a single byte, compared char by char like every other caption character.
constexpr char MICRO_SIGN = '\xB5';

bool isWordCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string channelFieldName(int channel) {
    const char* caption = channelDefinition(channel).caption;
    if (!caption) return "channel_" + std::to_string(channel);
    const std::string text = caption;
    std::string name;
    bool gap = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A sign counts only when a letter or digit follows it; "+" or "-" anywhere else is a
        // separator. In "Side -Y Curr", the "-" before "Y" gives "n".
        const bool signOfNext = (c == '+' || c == '-') && i + 1 < text.size() && isWordCharacter(text[i + 1]);
        const char* part = nullptr;
        char single[2] = {0, 0};
        if (isWordCharacter(c)) {
            single[0] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            part = single;
        } else if (c == MICRO_SIGN) {
            part = "u";
        } else if (signOfNext) {
            part = c == '+' ? "p" : "n";
        }
        // Any other character only marks a gap. A run of them yields one "_", none at the start
        // (name is still empty), and none at the end, since no part follows.
        if (!part) {
            gap = true;
            continue;
        }
        if (gap && !name.empty()) name += '_';
        gap = false;
        name += part;
    }
    // A caption made only of separators also falls back to the numbered name.
    return name.empty() ? "channel_" + std::to_string(channel) : name;
}

bool channelHoldsIntegers(int channel) {
    const ChannelDefinition& row = channelDefinition(channel);
    // A conversion that changes the raw value may give fractions, so only rows that keep the raw
    // value qualify.
    if (!row.conversion.keepsRaw()) return false;
    switch (row.source.reader) {
    case FieldReader::Byte:
    case FieldReader::U16:
    case FieldReader::S16:
    case FieldReader::U32:
    case FieldReader::BitField:
    case FieldReader::Flag:
    case FieldReader::SampleHigh:
    case FieldReader::SampleLow:
    case FieldReader::Word24: return true;
    case FieldReader::None:
    case FieldReader::Float:
    case FieldReader::DoubleSwapped: return false;
    }
    // Reached only for a reader value outside the listed cases.
    return false;
}

}  // namespace skarna
