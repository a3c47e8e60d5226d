#include "decode/ObcDecoder.h"

#include <array>
#include <charconv>
#include <iterator>
#include <string_view>

#include "core/ChannelTable.h"
#include "decode/ChannelDecoding.h"
#include "decode/TelemetryCore.h"

namespace skarna {
namespace {

constexpr int FRAME_PART_POSITION = 45;
constexpr int FULL_SIZE_POSITION = 43;
constexpr int FRAME_PART_CHANNEL = 73;

// The rows of each part of the block: a part's channels are consecutive in the table.
struct RowSpan {
    std::size_t first = 0;
    std::size_t end = 0;
};
constexpr std::size_t PART_COUNT = static_cast<std::size_t>(ObcSection::GnssNav) + 1;

constexpr std::array<RowSpan, PART_COUNT> rowsOfEachPart() {
    std::array<RowSpan, PART_COUNT> spans{};
    for (std::size_t i = 0; i < std::size(OBC_CHANNELS); ++i) {
        RowSpan& span = spans[static_cast<std::size_t>(OBC_CHANNELS[i].section)];
        if (span.end == 0) span.first = i;
        span.end = i + 1;
    }
    return spans;
}
constexpr std::array<RowSpan, PART_COUNT> ROWS_OF_PART = rowsOfEachPart();

constexpr bool partsAreConsecutive() {
    for (std::size_t i = 0; i < std::size(OBC_CHANNELS); ++i) {
        const RowSpan span = ROWS_OF_PART[static_cast<std::size_t>(OBC_CHANNELS[i].section)];
        if (i < span.first || i >= span.end) return false;
        for (std::size_t j = span.first; j < span.end; ++j)
            if (OBC_CHANNELS[j].section != OBC_CHANNELS[i].section) return false;
    }
    return true;
}
static_assert(partsAreConsecutive());

void decodeChannelsOf(const FrameBuffer& buffer, ObcSection section, ObcRecord& record) {
    const RowSpan span = ROWS_OF_PART[static_cast<std::size_t>(section)];
    for (std::size_t i = span.first; i < span.end; ++i) decodeChannel(buffer, OBC_CHANNELS[i], record.values);
}

// The channel-decision value as 24 bit characters, most significant bit first.
void writeChannelBits(const FrameBuffer& buffer, std::string& text) {
    text.clear();
    for (int position = CHANNEL_DECISION_BYTES + 2; position >= CHANNEL_DECISION_BYTES; --position) {
        const std::uint8_t byte = buffer.byteAt(position);
        for (int mask = 128; mask > 0; mask /= 2) text += (byte & mask) == mask ? '1' : '0';
    }
}

void decodeSection(const FrameBuffer& buffer, ObcSection section, ObcRecord& record) {
    decodeChannelsOf(buffer, section, record);
    if (section == ObcSection::GnssTime) {
        const int p = GNSS_TIME_WORD;
        record.gnssTime = gnssTimeText(buffer.byteAt(p), buffer.byteAt(p + 1), buffer.byteAt(p + 2), buffer.byteAt(p + 3));
    } else if (section == ObcSection::GnssNav) {
        writeChannelBits(buffer, record.channelBits);
    }
}

// At least two digits; a 7-bit field of 100 or more keeps its third.
void appendTwoDigits(std::string& text, int value) {
    if (value < 10) text += '0';
    text += std::to_string(value);
}

// A listing line: the label, the whole number in decimal, then the section's
// name after " | " when one is given.
std::string listingLine(std::string_view label, std::uint64_t number, std::string_view sectionName = {}) {
    char digits[20];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    std::string line;
    line.reserve(label.size() + static_cast<std::size_t>(end - digits) + 3 + sectionName.size());
    line.append(label).append(digits, end);
    if (!sectionName.empty()) line.append(" | ").append(sectionName);
    return line;
}

}  // namespace

std::string gnssTimeText(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    const int year = (b0 >> 4) + 18;
    const int month = b0 & 0x0F;
    const int day = b1 >> 3;
    const int hour = ((b1 & 7) << 2) | (b2 >> 6);
    const int minute = ((b2 & 0x3F) << 1) | (b3 >> 7);
    const int second = b3 & 0x7F;
    std::string text;
    text.reserve(24);
    appendTwoDigits(text, day);
    text += '_';
    appendTwoDigits(text, month);
    text += '_';
    text += std::to_string(year);
    text += ' ';
    appendTwoDigits(text, hour);
    text += '_';
    appendTwoDigits(text, minute);
    text += '_';
    appendTwoDigits(text, second);
    text += " (UTC)";
    return text;
}

void decodeObcBlock(TelemetryCore& core) {
    const FrameBuffer& buffer = core.frameBuffer;
    // Only the first part of a message that announces its size is decoded.
    if (buffer.byteAt(FRAME_PART_POSITION) != 0 || readU16LE(buffer, FULL_SIZE_POSITION) == 0) return;

    debugEcho(core.debugEcho, &DebugEcho::Check5, buffer);

    const int n = core.store.appendRecord(ChannelGroup::Obc);
    if (n == 0) return;  // the OBC table is full; the store counts the frame
    ObcRecord& record = core.store.obcAt(n);
    record.time = buffer.frameTime;
    record.beaconNumber = core.store.count(ChannelGroup::Beacon);
    decodeChannelsOf(buffer, ObcSection::Header, record);

    const auto& v = record.values;
    auto& lines = core.sectionListing.lines;
    lines.emplace_back("-------");
    lines.push_back(listingLine("MSG ID: ", static_cast<std::uint64_t>(v[MESSAGE_ID_CHANNEL])));
    lines.push_back(listingLine("1st part Frame: ", static_cast<std::uint64_t>(v[FRAME_PART_CHANNEL])));

    const auto dataFlag = static_cast<unsigned>(v[DATA_FLAG_CHANNEL]);
    // The cursor only numbers the listing lines: where the previous present
    // section started, moved past the sections whose length the block knows.
    std::uint16_t cursor = 0;
    for (const ObcSectionLayout& section : OBC_SECTIONS) {
        if ((dataFlag & (1u << section.flagBit)) == 0) continue;
        switch (section.line) {
        case ListingLine::Cursor: lines.push_back(listingLine({}, cursor, section.name)); break;
        case ListingLine::OwnStart: lines.push_back(listingLine({}, static_cast<std::uint64_t>(section.start), section.name)); break;
        case ListingLine::NameAlone: lines.emplace_back(section.name); break;
        }
        cursor = static_cast<std::uint16_t>(section.start);
        decodeSection(buffer, section.section, record);
        cursor = static_cast<std::uint16_t>(cursor + section.cursorAdvance);
    }
}

}  // namespace skarna
