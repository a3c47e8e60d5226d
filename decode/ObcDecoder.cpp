#include "decode/ObcDecoder.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "core/FieldReaders.h"
#include "core/TelemetryCore.h"

namespace skarna {
namespace {

// The optional sections of a block, each announced by one bit of the data flag.
enum class Section { ReservedFields, InnerImu, ExtImu, ExtAdc, Time, IrSensor, EpsLong, GnssTime, GnssNav };

enum class Reader {
    U32,
    U16,
    S16,
    Float,
    DoubleSwapped,
    AdcHigh,          // 12-bit sample: all of byte p, then the top half of byte p+1
    AdcLow,           // 12-bit sample: the bottom half of byte p, then all of byte p+1
    ChannelDecision,  // 24-bit unsigned, least significant byte first
};

using Conversion = double (*)(double x);

struct ObcField {
    int channel;
    Section section;
    Reader reader;
    int position;
    Conversion conversion;
};

double raw(double x) { return x; }

// The samples are 12-bit two's-complement numbers.
double extAdcTemperature(double s) {
    const int sample = static_cast<int>(s);
    return ((sample & 0x800) ? sample - 4096 : sample) * 0.125;
}

// Rows of each section in ascending channel order; every formula is evaluated
// left to right, as written. Channel 75 is
// never written.
constexpr ObcField OBC_SECTION_FIELDS[] = {
    {76, Section::ReservedFields, Reader::U16, 48, raw},
    {77, Section::ReservedFields, Reader::U16, 50, raw},
    {78, Section::ReservedFields, Reader::U16, 52, raw},
    {79, Section::ReservedFields, Reader::U16, 54, raw},
    {80, Section::ReservedFields, Reader::U16, 56, raw},
    {81, Section::ReservedFields, Reader::U16, 58, raw},
    {82, Section::ReservedFields, Reader::U16, 60, raw},
    {83, Section::ReservedFields, Reader::U16, 62, raw},

    {84, Section::InnerImu, Reader::U32, 64, raw},
    {85, Section::InnerImu, Reader::S16, 68, [](double x) { return x * 0.00008 * 100; }},
    {86, Section::InnerImu, Reader::S16, 70, [](double x) { return x * 0.00008 * 100; }},
    {87, Section::InnerImu, Reader::S16, 72, [](double x) { return x * 0.00008 * 100; }},
    {88, Section::InnerImu, Reader::S16, 74, [](double x) { return x * 0.00875; }},
    {89, Section::InnerImu, Reader::S16, 76, [](double x) { return x * 0.00875; }},
    {90, Section::InnerImu, Reader::S16, 78, [](double x) { return x * 0.00875; }},
    {91, Section::InnerImu, Reader::S16, 80, [](double x) { return x / 8 + 20; }},

    {92, Section::ExtImu, Reader::U32, 82, raw},
    {93, Section::ExtImu, Reader::S16, 86, [](double x) { return x * 0.00014 * 100; }},
    {94, Section::ExtImu, Reader::S16, 88, [](double x) { return x * 0.00014 * 100; }},
    {95, Section::ExtImu, Reader::S16, 90, [](double x) { return x * 0.00014 * 100; }},
    {96, Section::ExtImu, Reader::S16, 92, [](double x) { return x * 0.000061 * 9.81; }},
    {97, Section::ExtImu, Reader::S16, 94, [](double x) { return x * 0.000061 * 9.81; }},
    {98, Section::ExtImu, Reader::S16, 96, [](double x) { return x * 0.000061 * 9.81; }},
    {99, Section::ExtImu, Reader::S16, 98, [](double x) { return x * 0.00875; }},
    {100, Section::ExtImu, Reader::S16, 100, [](double x) { return x * 0.00875; }},
    {101, Section::ExtImu, Reader::S16, 102, [](double x) { return x * 0.00875; }},
    {102, Section::ExtImu, Reader::S16, 104, [](double x) { return x / 16 + 25; }},

    {103, Section::ExtAdc, Reader::U32, 106, raw},
    {104, Section::ExtAdc, Reader::AdcHigh, 110, [](double s) { return s / 4096 * 3.3 / 50 * 1000; }},
    {105, Section::ExtAdc, Reader::AdcLow, 111, [](double s) { return s / 4096 * 3.3 / 10 * 1000; }},
    {106, Section::ExtAdc, Reader::AdcHigh, 113, [](double s) { return s / 4096 * 3.3 / 10 * 1000; }},
    {107, Section::ExtAdc, Reader::AdcLow, 114, [](double s) { return s / 4096 * 3.3 / 50 * 1000; }},
    // The SD flash shunt gives mA without the factor 1000 of its neighbours.
    {108, Section::ExtAdc, Reader::AdcHigh, 116, [](double s) { return s / 4096 * 3.3 / (50 * 0.3); }},
    {109, Section::ExtAdc, Reader::AdcLow, 117, extAdcTemperature},

    {110, Section::Time, Reader::U32, 119, raw},
    {111, Section::Time, Reader::U32, 123, raw},

    {112, Section::IrSensor, Reader::U32, 131, raw},
    {113, Section::IrSensor, Reader::S16, 135, [](double x) { return x / 50 - 273.15; }},
    {114, Section::IrSensor, Reader::S16, 137, [](double x) { return x / 50 - 273.15; }},
    {115, Section::IrSensor, Reader::S16, 139, [](double x) { return x / 50 - 273.15; }},
    {116, Section::IrSensor, Reader::U16, 141, [](double x) { return x / 65535; }},
    {117, Section::IrSensor, Reader::U16, 143, raw},

    {118, Section::GnssTime, Reader::U32, 213, raw},

    // 3.141592654 is the satellite's value of pi, kept as it is.
    {119, Section::GnssNav, Reader::DoubleSwapped, 221, [](double x) { return x * 180 / 3.141592654; }},
    {120, Section::GnssNav, Reader::DoubleSwapped, 229, [](double x) { return x * 180 / 3.141592654; }},
    {121, Section::GnssNav, Reader::DoubleSwapped, 237, raw},
    {122, Section::GnssNav, Reader::DoubleSwapped, 245, raw},
    {123, Section::GnssNav, Reader::ChannelDecision, 253, raw},
    {124, Section::GnssNav, Reader::Float, 256, raw},
    {125, Section::GnssNav, Reader::Float, 260, raw},
    {126, Section::GnssNav, Reader::Float, 264, raw},
    {127, Section::GnssNav, Reader::U32, 268, raw},
    // Only position 272 belongs to the frame; 273 to 275 hold what an earlier
    // frame or reader left in the buffer.
    {128, Section::GnssNav, Reader::Float, 272, raw},
};

// How a section's line in the listing begins.
enum class ListingLine {
    Cursor,       // the cursor as the previous section left it, " | ", the name
    OwnStart,     // the section's own start, " | ", the name
    NameAlone,    // just the name
};

struct ObcSection {
    Section section;
    int flagBit;
    const char* name;
    int start;
    int cursorAdvance;  // added to the cursor after the section's channels
    ListingLine line;
    int firstChannel;   // the section's channels; none when first > last
    int lastChannel;
};

// In decoding order: ascending start position.
constexpr ObcSection OBC_SECTIONS[] = {
    {Section::ReservedFields, 0, "RESERVED_FIELDS", 48, 0, ListingLine::Cursor, 76, 83},
    {Section::InnerImu, 1, "INNER_IMU", 64, 18, ListingLine::Cursor, 84, 91},
    {Section::ExtImu, 2, "EXT_IMU", 82, 0, ListingLine::Cursor, 92, 102},
    {Section::ExtAdc, 3, "EXT_ADC", 106, 0, ListingLine::Cursor, 103, 109},
    {Section::Time, 4, "TIME", 119, 0, ListingLine::Cursor, 110, 111},
    {Section::IrSensor, 8, "IR_SENSOR", 131, 14, ListingLine::Cursor, 112, 117},
    {Section::EpsLong, 9, "EPS_LONG", 145, 68, ListingLine::OwnStart, 1, 0},  // its positions are not decoded
    {Section::GnssTime, 5, "GNSS_TIME", 213, 0, ListingLine::Cursor, 118, 118},
    {Section::GnssNav, 6, "GNSS_NAV", 221, 0, ListingLine::NameAlone, 119, 128},
};

constexpr int FIRST_SECTION_CHANNEL = 76;

const ObcField& sectionField(int channel) { return OBC_SECTION_FIELDS[channel - FIRST_SECTION_CHANNEL]; }

// The field table holds channels 76 to 128 in order, each under the section
// whose channel range holds it.
constexpr bool fieldsMatchTheSections() {
    if (std::size(OBC_SECTION_FIELDS) != 128 - FIRST_SECTION_CHANNEL + 1) return false;
    for (std::size_t i = 0; i < std::size(OBC_SECTION_FIELDS); ++i) {
        const ObcField& field = OBC_SECTION_FIELDS[i];
        if (field.channel != FIRST_SECTION_CHANNEL + static_cast<int>(i)) return false;
        int holders = 0;
        for (const ObcSection& section : OBC_SECTIONS) {
            if (field.channel >= section.firstChannel && field.channel <= section.lastChannel) {
                if (section.section != field.section) return false;
                ++holders;
            }
        }
        if (holders != 1) return false;
    }
    return true;
}
static_assert(fieldsMatchTheSections());

double readField(const FrameBuffer& buffer, Reader reader, int p) {
    switch (reader) {
    case Reader::U32: return readU32LE(buffer, p);
    case Reader::U16: return readU16LE(buffer, p);
    case Reader::S16: return readS16LE(buffer, p);
    case Reader::Float: return readFloatLE(buffer, p);
    case Reader::DoubleSwapped: return readDoubleSwapped(buffer, p);
    case Reader::AdcHigh: return buffer.byteAt(p) * 16 + (buffer.byteAt(p + 1) >> 4);
    case Reader::AdcLow: return (buffer.byteAt(p) & 0x0F) * 256 + buffer.byteAt(p + 1);
    case Reader::ChannelDecision:
        return buffer.byteAt(p + 2) * 65536.0 + buffer.byteAt(p + 1) * 256.0 + buffer.byteAt(p);
    }
    return 0;
}

// The channel-decision value as 24 bit characters, most significant bit first.
void writeChannelBits(const FrameBuffer& buffer, std::string& text) {
    text.clear();
    for (int position = 255; position >= 253; --position) {
        const std::uint8_t byte = buffer.byteAt(position);
        for (int mask = 128; mask > 0; mask /= 2) text += (byte & mask) == mask ? '1' : '0';
    }
}

void decodeSection(const FrameBuffer& buffer, const ObcSection& section, ObcRecord& record) {
    for (int channel = section.firstChannel; channel <= section.lastChannel; ++channel) {
        const ObcField& field = sectionField(channel);
        record.values.store(channel, field.conversion(readField(buffer, field.reader, field.position)));
    }
    if (section.section == Section::GnssTime) {
        record.gnssTime = gnssTimeText(buffer.byteAt(217), buffer.byteAt(218), buffer.byteAt(219), buffer.byteAt(220));
    } else if (section.section == Section::GnssNav) {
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
    if (buffer.byteAt(45) != 0 || readU16LE(buffer, 43) == 0) return;

    debugEcho(core.debugEcho, &DebugEcho::Check5, buffer);

    const int n = core.store.appendRecord(ChannelGroup::Obc);
    if (n == 0) return;  // the OBC table is full; the store counts the frame
    ObcRecord& record = core.store.obcAt(n);
    record.time = buffer.frameTime;
    record.beaconNumber = core.store.count(ChannelGroup::Beacon);

    auto& v = record.values;
    v.store(71, readU32LE(buffer, 39));
    v.store(72, readU16LE(buffer, 43));
    v.store(73, buffer.byteAt(45));
    v.store(74, readU16LE(buffer, 46));

    auto& lines = core.sectionListing.lines;
    lines.emplace_back("-------");
    lines.push_back(listingLine("MSG ID: ", static_cast<std::uint64_t>(v[71])));
    lines.push_back(listingLine("1st part Frame: ", static_cast<std::uint64_t>(v[73])));

    const auto dataFlag = static_cast<unsigned>(v[74]);
    // The cursor only numbers the listing lines: where the previous present
    // section started, moved past the sections whose length the block knows.
    std::uint16_t cursor = 0;
    for (const ObcSection& section : OBC_SECTIONS) {
        if ((dataFlag & (1u << section.flagBit)) == 0) continue;
        switch (section.line) {
        case ListingLine::Cursor: lines.push_back(listingLine({}, cursor, section.name)); break;
        case ListingLine::OwnStart: lines.push_back(listingLine({}, section.start, section.name)); break;
        case ListingLine::NameAlone: lines.emplace_back(section.name); break;
        }
        cursor = static_cast<std::uint16_t>(section.start);
        decodeSection(buffer, section, record);
        cursor = static_cast<std::uint16_t>(cursor + section.cursorAdvance);
    }
}

}  // namespace skarna
