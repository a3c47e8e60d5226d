#include "decode/ObcDecoder.h"

#include <algorithm>
#include <array>
#include <charconv>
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
ChannelBitsText channelBitsText(const FrameBuffer& buffer) {
    char text[24];
    char* out = text;
    for (int position = CHANNEL_DECISION_BYTES + 2; position >= CHANNEL_DECISION_BYTES; --position) {
        const std::uint8_t byte = buffer.byteAt(position);
        for (int mask = 128; mask > 0; mask /= 2) *out++ = (byte & mask) == mask ? '1' : '0';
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

// The listing lines of one block, put together in place and added to the
// listing at once when the block is done, or when its decoding ends at a
// failing step.
class BlockLines {
public:
    explicit BlockLines(ListingLines& lines) : lines_(lines) {}
    ~BlockLines() { lines_.append({text_, size_}, {ends_, count_}); }
    BlockLines(const BlockLines&) = delete;
    BlockLines& operator=(const BlockLines&) = delete;

    void add(std::string_view line) {
        size_ = static_cast<std::size_t>(std::copy(line.begin(), line.end(), text_ + size_) - text_);
        ends_[count_++] = static_cast<std::uint16_t>(size_);
    }
    // The label, the whole number in decimal, then the section's name after
    // " | " when one is given.
    void add(std::string_view label, std::uint64_t number, std::string_view sectionName = {}) {
        char* out = std::copy(label.begin(), label.end(), text_ + size_);
        out = std::to_chars(out, text_ + sizeof text_, number).ptr;
        if (!sectionName.empty()) {
            out = std::copy_n(" | ", 3, out);
            out = std::copy(sectionName.begin(), sectionName.end(), out);
        }
        size_ = static_cast<std::size_t>(out - text_);
        ends_[count_++] = static_cast<std::uint16_t>(size_);
    }

private:
    static constexpr std::size_t MOST_LINES = 3 + std::size(OBC_SECTIONS);
    ListingLines& lines_;
    char text_[MOST_LINES * 48];  // a line holds a label or name and up to 20 digits
    std::size_t size_ = 0;
    std::uint16_t ends_[MOST_LINES];
    std::size_t count_ = 0;
};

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
    BlockLines lines(core.sectionListing.lines);
    lines.add("-------");
    lines.add("MSG ID: ", static_cast<std::uint64_t>(v[MESSAGE_ID_CHANNEL]));
    lines.add("1st part Frame: ", static_cast<std::uint64_t>(v[FRAME_PART_CHANNEL]));

    const auto dataFlag = static_cast<unsigned>(v[DATA_FLAG_CHANNEL]);
    // The cursor only numbers the listing lines: where the previous present
    // section started, moved past the sections whose length the block knows.
    std::uint16_t cursor = 0;
    for (const ObcSectionLayout& section : OBC_SECTIONS) {
        if ((dataFlag & (1u << section.flagBit)) == 0) continue;
        switch (section.line) {
        case ListingLine::Cursor: lines.add({}, cursor, section.name); break;
        case ListingLine::OwnStart: lines.add({}, static_cast<std::uint64_t>(section.start), section.name); break;
        case ListingLine::NameAlone: lines.add(section.name); break;
        }
        cursor = static_cast<std::uint16_t>(section.start);
        SECTION_DECODERS[static_cast<std::size_t>(section.section)](buffer, record);
        cursor = static_cast<std::uint16_t>(cursor + section.cursorAdvance);
    }
}

}  // namespace skarna
