#include "decode/ObcDecoder.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <utility>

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

template <ObcSection PART>
void decodeChannelsOf(const FrameBuffer& buffer, ObcRecord& record) {
    constexpr RowSpan SPAN = ROWS_OF_PART[static_cast<std::size_t>(PART)];
    decodeRows<OBC_CHANNELS, SPAN.first, SPAN.end>(buffer, record.values);
}

// The channel-decision value as 24 bit characters, most significant bit first.
struct BitCharsTable {
    std::array<std::array<char, 8>, 256> entries{};
    constexpr BitCharsTable() {
        for (int byte = 0; byte < 256; ++byte)
            for (int bit = 0; bit < 8; ++bit) entries[byte][bit] = (byte & (128 >> bit)) != 0 ? '1' : '0';
    }
};
constexpr BitCharsTable BIT_CHARS;

ChannelBitsText channelBitsText(const FrameBuffer& buffer) {
    char text[24];
    char* out = text;
    for (int position = CHANNEL_DECISION_BYTES + 2; position >= CHANNEL_DECISION_BYTES; --position) {
        out = std::copy_n(BIT_CHARS.entries[buffer.byteAt(position)].data(), 8, out);
    }
    return std::string_view(text, sizeof text);
}

template <ObcSection SECTION>
void decodeSection(const FrameBuffer& buffer, ObcRecord& record) {
    decodeChannelsOf<SECTION>(buffer, record);
    if constexpr (SECTION == ObcSection::GnssTime) {
        const int p = GNSS_TIME_WORD;
        record.gnssTime = gnssTimeText(buffer.byteAt(p), buffer.byteAt(p + 1), buffer.byteAt(p + 2), buffer.byteAt(p + 3));
    } else if constexpr (SECTION == ObcSection::GnssNav) {
        record.channelBits = channelBitsText(buffer);
    }
}

// Each part's decoder, by part.
using SectionDecoder = void (*)(const FrameBuffer&, ObcRecord&);
constexpr auto SECTION_DECODERS = []<std::size_t... P>(std::index_sequence<P...>) {
    return std::array<SectionDecoder, PART_COUNT>{&decodeSection<static_cast<ObcSection>(P)>...};
}(std::make_index_sequence<PART_COUNT>{});

// At least two digits; a 7-bit field of 100 or more keeps its third.
char* writeTwoDigits(char* out, int value) {
    if (value >= 100) *out++ = static_cast<char>('0' + value / 100);
    *out++ = static_cast<char>('0' + value / 10 % 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
}


}  // namespace

GnssTimeText gnssTimeText(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    const int year = (b0 >> 4) + 18;
    const int month = b0 & 0x0F;
    const int day = b1 >> 3;
    const int hour = ((b1 & 7) << 2) | (b2 >> 6);
    const int minute = ((b2 & 0x3F) << 1) | (b3 >> 7);
    const int second = b3 & 0x7F;
    char text[GnssTimeText::capacity];
    char* out = writeTwoDigits(text, day);
    *out++ = '_';
    out = writeTwoDigits(out, month);
    *out++ = '_';
    out = writeTwoDigits(out, year);  // 18 to 33
    *out++ = ' ';
    out = writeTwoDigits(out, hour);
    *out++ = '_';
    out = writeTwoDigits(out, minute);
    *out++ = '_';
    out = writeTwoDigits(out, second);
    out = std::copy_n(" (UTC)", 6, out);
    return std::string_view(text, static_cast<std::size_t>(out - text));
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
    decodeChannelsOf<ObcSection::Header>(buffer, record);

    const auto& v = record.values;
    const auto dataFlag = static_cast<std::uint16_t>(v[DATA_FLAG_CHANNEL]);
    // No step of an OBC block can fail (its fields all lie inside the buffer and
    // no conversion divides by a raw value), so the block's listing lines, one
    // per announced section, are known before its sections are decoded.
    core.sectionListing.lines.add({static_cast<std::uint32_t>(v[MESSAGE_ID_CHANNEL]),
                                   static_cast<std::uint8_t>(v[FRAME_PART_CHANNEL]), dataFlag});
    for (const ObcSectionLayout& section : OBC_SECTIONS) {
        if ((dataFlag & (1u << section.flagBit)) == 0) continue;
        SECTION_DECODERS[static_cast<std::size_t>(section.section)](buffer, record);
    }
}

}  // namespace skarna
