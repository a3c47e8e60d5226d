/*
 * Builds the frame buffer's hex dump only when it is read. The dump setters record just which
 * positions to show and how many. On its first read, hexDump() writes out the text and marks it as
 * Text, so later reads return the stored string until a setter runs again. appendHexDump copies
 * each byte's characters from a table built at compile time.
 */
#include "core/FrameBuffer.h"

#include <array>
#include <cstring>

#include "core/DecodeFailure.h"

namespace skarna {
namespace {

// Two upper-case hex digits and a blank per byte, for every byte value.
struct HexDumpTable {
    std::array<std::array<char, 4>, 256> entries{};
    constexpr HexDumpTable() {
        constexpr char DIGITS[] = "0123456789ABCDEF";
        // For byte 167, 167 >> 4 is 10, giving 'A', and 167 & 0x0F is 7, giving '7', so its entry
        // is "A7  ".
        for (int byte = 0; byte < 256; ++byte) entries[byte] = {DIGITS[byte >> 4], DIGITS[byte & 0x0F], ' ', ' '};
    }
};
constexpr HexDumpTable HEX_DUMP_TABLE;

}  // namespace

void FrameBuffer::failUnreadable(int position) {
    throw DecodeFailure("frame buffer position " + std::to_string(position) + " cannot be read");
}

const std::string& FrameBuffer::hexDump() const {
    switch (dumpSource_) {
    case DumpSource::Text: break;
    case DumpSource::FramePositions:
        hexDump_.clear();
        appendHexDump(hexDump_, frameBytes.data(), dumpCount_);
        break;
    case DumpSource::ExportPositions:
        // The SatNOGS form starts with two zero bytes, then the frame from position 1, skipping
        // the KISS command byte at position 0.
        hexDump_.assign("00 00 ");
        appendHexDump(hexDump_, frameBytes.data() + 1, dumpCount_);
        break;
    }
    dumpSource_ = DumpSource::Text;
    return hexDump_;
}

void FrameBuffer::dumpFramePositions(std::size_t count) {
    dumpSource_ = DumpSource::FramePositions;
    dumpCount_ = static_cast<std::uint16_t>(count);
}

void FrameBuffer::dumpExportPositions(std::size_t count) {
    dumpSource_ = DumpSource::ExportPositions;
    dumpCount_ = static_cast<std::uint16_t>(count);
}

void FrameBuffer::setHexDump(std::string_view dump) {
    dumpSource_ = DumpSource::Text;
    hexDump_.assign(dump);
}

void appendHexDump(std::string& dump, const std::uint8_t* bytes, std::size_t count) {
    // Each byte's three characters go out as one four-character store, the
    // fourth being overwritten by the next byte's.
    const std::size_t start = dump.size();
    // The extra character takes the fourth character of the last store. For count 2 the dump grows
    // by 7 to "AB CD  " and pop_back leaves "AB CD ". With count 0 it grows by 1 and shrinks back,
    // unchanged.
    dump.resize(start + 3 * count + 1);
    char* out = dump.data() + start;
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(out, HEX_DUMP_TABLE.entries[bytes[i]].data(), 4);
        out += 3;
    }
    dump.pop_back();
}

}  // namespace skarna
