#include "intake/SatnogsCsvReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decode/BeaconDecoder.h"
#include "core/DecodeFailure.h"
#include "decode/TelemetryCore.h"

namespace skarna {

namespace {

constexpr std::size_t TIME_LENGTH = 19;
// Character 20 separates the time from the frame; the hexadecimal text starts at 21.
constexpr std::size_t HEX_TEXT_START = 20;
// Current SatNOGS exports append further fields after the frame, each after a "|".
constexpr char FIELD_SEPARATOR = '|';
constexpr std::size_t LONGEST_COUNTED_LINE = std::numeric_limits<std::int16_t>::max();
// A hexadecimal text of this many characters already counts the most bytes
// that frameLength holds, so nothing after it can change what a line gives:
// longer lines are kept up to here only.
constexpr std::size_t LONGEST_KEPT_LINE = HEX_TEXT_START + 2 * LONGEST_COUNTED_LINE;

constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isDroppedBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of each character as a hexadecimal digit, -1 for the others.
struct HexDigitTable {
    std::array<std::int8_t, 256> values{};
    constexpr HexDigitTable() {
        for (int c = 0; c < 256; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(hexDigitValue(static_cast<char>(c)));
    }
};
constexpr HexDigitTable HEX_DIGITS;

// The four bytes of eight hex digits, all in one word (the first character
// in the lowest byte); false when any character is not a hex digit.
bool fourBytesOfHex(const char* text, std::uint8_t* bytes) {
    constexpr std::uint64_t ONES = 0x0101010101010101ull;
    constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ull;
    std::uint64_t chars;
    std::memcpy(&chars, text, 8);
    // Per byte below 0x80: its high bit set where the byte is at least k.
    const auto atLeast = [](std::uint64_t x, std::uint64_t k) { return ((x | HIGH_BITS) - k * ONES) & HIGH_BITS; };
    const std::uint64_t lowerCase = chars | (ONES * 0x20);
    const std::uint64_t digits = atLeast(chars, '0') & ~atLeast(chars, '9' + 1);
    const std::uint64_t letters = atLeast(lowerCase, 'a') & ~atLeast(lowerCase, 'f' + 1);
    if ((digits | letters) != HIGH_BITS || (chars & HIGH_BITS) != 0) return false;
    const std::uint64_t values = (chars & (ONES * 0x0F)) + (letters >> 7) * 9;
    // Each pair's two values into one byte, then the four bytes side by side.
    std::uint64_t packed = ((values & 0x000F000F000F000Full) << 4) | ((values >> 8) & 0x000F000F000F000Full);
    packed = (packed | (packed >> 8)) & 0x0000FFFF0000FFFFull;
    packed = (packed | (packed >> 16)) & 0xFFFFFFFFull;
    const auto word = static_cast<std::uint32_t>(packed);
    std::memcpy(bytes, &word, 4);
    return true;
}

#if defined(__SSE2__)
// The eight bytes of sixteen hex digits, as fourBytesOfHex makes four: one
// compare per kind of character for all sixteen at once; false when any
// character is not a hex digit. A frame's 544 characters take 34 steps.
bool eightBytesOfHex(const char* text, std::uint8_t* bytes) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    // Signed compares: bytes from 0x80 on are below every digit and letter.
    const __m128i lowerCase = _mm_or_si128(chars, _mm_set1_epi8(0x20));
    const __m128i digits =
        _mm_and_si128(_mm_cmpgt_epi8(chars, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(chars, _mm_set1_epi8('9' + 1)));
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(lowerCase, _mm_set1_epi8('a' - 1)),
                                          _mm_cmplt_epi8(lowerCase, _mm_set1_epi8('f' + 1)));
    if (_mm_movemask_epi8(_mm_or_si128(digits, letters)) != 0xFFFF) return false;
    const __m128i values = _mm_or_si128(_mm_and_si128(digits, _mm_sub_epi8(chars, _mm_set1_epi8('0'))),
                                        _mm_and_si128(letters, _mm_sub_epi8(lowerCase, _mm_set1_epi8('a' - 10))));
    // Each pair (first character in the low byte of its 16-bit lane) into the lane's low byte.
    const __m128i pairs = _mm_and_si128(_mm_or_si128(_mm_slli_epi16(values, 4), _mm_srli_epi16(values, 8)),
                                        _mm_set1_epi16(0x00FF));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), _mm_packus_epi16(pairs, pairs));
    return true;
}
#endif

// Places the bytes of pairs `first` to `last` (counted from 1) of the
// hexadecimal text at the same positions, each pair read as parseHexNumber
// reads it, and tells whether every pair was two hex digits. Pairs of two hex
// digits are read sixteen or eight characters at a time, or straight from the
// table, without a branch per pair; when any pair holds something else ("0x",
// a blank), the pairs are read again one by one by the parser itself.
bool placePairs(const char* text, std::size_t first, std::size_t last, std::uint8_t* positions) {
#if defined(__SSE2__)
    for (; first + 7 <= last; first += 8) {
        if (!eightBytesOfHex(text + 2 * first - 2, positions + first)) break;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; first + 3 <= last; first += 4) {
            if (!fourBytesOfHex(text + 2 * first - 2, positions + first)) break;
        }
    }
    int anyNotHex = 0;
    for (std::size_t i = first; i <= last; ++i) {
        const int high = HEX_DIGITS.values[static_cast<std::uint8_t>(text[2 * i - 2])];
        const int low = HEX_DIGITS.values[static_cast<std::uint8_t>(text[2 * i - 1])];
        anyNotHex |= high | low;
        positions[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    if (anyNotHex >= 0) return true;
    for (std::size_t i = first; i <= last; ++i) {
        positions[i] = static_cast<std::uint8_t>(parseHexNumber({text + 2 * i - 2, 2}));
    }
    return false;
}

// A UTF-8 byte order mark, which an export saved by a spreadsheet or an editor
// may start with.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The byte count of a hexadecimal text: its length divided by 2, a half going
// to the even neighbour (543 and 545 characters both count 272, 547 count 274).
std::size_t byteCountOf(std::size_t hexLength) {
    const std::size_t whole = hexLength / 2;
    if (hexLength % 2 == 0) return whole;
    return whole % 2 == 0 ? whole : whole + 1;
}

}  // namespace

unsigned long long parseHexNumber(std::string_view text) {
    if (text.size() >= 2) {
        const char first = upperCase(text[0]);
        const char second = upperCase(text[1]);
        if ((first == '0' && second == 'X') || (first == '&' && second == 'H')) text.remove_prefix(2);
    }
    unsigned long long number = 0;
    for (const char c : text) {
        if (isDroppedBlank(c)) continue;
        const int digit = hexDigitValue(c);
        if (digit < 0) break;
        // A number too large to hold is a failure, which gives 0.
        if (number > (std::numeric_limits<unsigned long long>::max() >> 4)) return 0;
        number = number << 4 | static_cast<unsigned>(digit);
    }
    return number;
}

std::string_view stationOfLine(std::string_view line) {
    if (line.size() <= HEX_TEXT_START) return {};
    const std::size_t afterFrame = line.find(FIELD_SEPARATOR, HEX_TEXT_START);
    if (afterFrame == std::string_view::npos) return {};
    std::string_view fields = line.substr(afterFrame + 1);
    while (!fields.empty()) {
        const std::size_t separator = fields.rfind(FIELD_SEPARATOR);
        std::string_view field = separator == std::string_view::npos ? fields : fields.substr(separator + 1);
        const std::size_t first = field.find_first_not_of(" \t");
        if (first != std::string_view::npos) {
            field = field.substr(first);
            return field.substr(0, field.find_last_not_of(" \t") + 1);
        }
        if (separator == std::string_view::npos) break;
        fields = fields.substr(0, separator);
    }
    return {};
}

SatnogsCsvReader::SatnogsCsvReader(TelemetryCore& core, LineProgress* progress)
    : core_(core),
      progress_(progress),
      lines_(LONGEST_KEPT_LINE),
      take_([this](std::string_view line) { takeLine(line); }) {}

void SatnogsCsvReader::push(std::string_view bytes) {
    summary_.bytesRead += bytes.size();
    lines_.push(bytes, take_);
}

ReadSummary SatnogsCsvReader::finish() { return endOfExport(lines_.finish(take_)); }

void SatnogsCsvReader::startBackward(long long lineCount) {
    nextIndex_ = lineCount - 1;
    indexStep_ = -1;
}

void SatnogsCsvReader::pushBackward(std::string_view bytes) {
    indexStep_ = -1;
    summary_.bytesRead += bytes.size();
    lines_.pushBackward(bytes, take_);
}

ReadSummary SatnogsCsvReader::finishBackward() { return endOfExport(lines_.finishBackward(take_)); }

ReadSummary SatnogsCsvReader::readCaptureBytes(std::string_view bytes) {
    LineCounter counter;
    counter.push(bytes);
    startBackward(counter.finish());
    pushBackward(bytes);
    return finishBackward();
}

ReadSummary SatnogsCsvReader::endOfExport(bool unendedTextLeft) {
    if (unendedTextLeft) ++summary_.framesCutOff;
    ReadSummary summary = summary_;
    summary_ = ReadSummary{};
    nextIndex_ = 0;
    indexStep_ = 1;
    return summary;
}

void SatnogsCsvReader::takeLine(std::string_view line) {
    if (progress_) progress_->lineRead(nextIndex_);
    nextIndex_ += indexStep_;
    ++summary_.framesSeen;
    // The mark is not part of the time: with it the frame would start three
    // characters late and the line would not be read.
    if (line.starts_with(BYTE_ORDER_MARK)) line.remove_prefix(BYTE_ORDER_MARK.size());

    FrameBuffer& buffer = core_.frameBuffer;
    buffer.frameTime.assign(line.substr(0, TIME_LENGTH));

    std::string_view hexText;
    if (line.size() > HEX_TEXT_START) {
        hexText = line.substr(HEX_TEXT_START);
        // The frame ends at the first field separator after it; a line without
        // one carries the frame up to its end, as older exports do.
        const std::size_t separator = hexText.find(FIELD_SEPARATOR);
        if (separator != std::string_view::npos) hexText = hexText.substr(0, separator);
    }

    // A count beyond the range of frameLength saturates; such a line is far from
    // a telemetry frame and is never decoded.
    const std::size_t byteCount = byteCountOf(hexText.size());
    const std::size_t stored = std::min(byteCount, static_cast<std::size_t>(FRAME_BUFFER_LAST));
    // Once the store is full, lines are only counted (unless a sink or a tap
    // takes them): only the positions past a telemetry frame's end, which a
    // later frame may read, are placed.
    const std::size_t firstPlaced = core_.store.full() && !sink_ && !tap_ ? TELEMETRY_FRAME_SIZE + 1 : 1;
    const std::size_t wholePairs = std::min(stored, hexText.size() / 2);
    bool allHex = placePairs(hexText.data(), firstPlaced, wholePairs, buffer.frameBytes.data());
    // The last pair of an odd-length text is its single remaining character.
    if (stored > wholePairs) {
        const std::string_view single = hexText.substr(2 * stored - 2);
        allHex = allHex && HEX_DIGITS.values[static_cast<std::uint8_t>(single[0])] >= 0;
        if (stored >= firstPlaced) buffer.frameBytes[stored] = static_cast<std::uint8_t>(parseHexNumber(single));
    }
    if (firstPlaced == 1) {
        buffer.frameLength = static_cast<std::int16_t>(std::min(byteCount, LONGEST_COUNTED_LINE));
        buffer.dumpExportPositions(stored);
    } else {
        // The pairs of a telemetry frame's positions were not placed; they are only looked at.
        std::array<std::uint8_t, TELEMETRY_FRAME_SIZE + 1> unplaced;
        const std::size_t framePairs = std::min(wholePairs, static_cast<std::size_t>(TELEMETRY_FRAME_SIZE));
        allHex = allHex && placePairs(hexText.data(), 1, framePairs, unplaced.data());
    }

    // A frame is written in hex digits alone: text of the right length that
    // holds anything else (a line of another kind of CSV file) is no frame,
    // and no damaged frame either (a header line, an empty line).
    if (byteCount != TELEMETRY_FRAME_SIZE || !allHex) {
        ++summary_.linesNotUnderstood;
        if (allHex && !hexText.empty()) ++summary_.framesOfOtherLength;
        return;
    }
    ++summary_.telemetryFrames;
    if (sink_) {
        sink_->takeFrame({std::span(buffer.frameBytes).subspan(1, TELEMETRY_FRAME_SIZE), buffer.frameTime,
                          stationOfLine(line), std::nullopt});
        return;
    }
    if (tap_) {
        tap_->takeFrame({std::span(buffer.frameBytes).subspan(1, TELEMETRY_FRAME_SIZE), buffer.frameTime,
                         stationOfLine(line), std::nullopt});
    }
    if (core_.store.full()) {
        // The frame's records would not fit: it is only counted.
        core_.store.appendRecord(ChannelGroup::Beacon);
        ++summary_.framesNotStored;
        return;
    }
    const int notStoredBefore = core_.store.framesNotStored();
    try {
        decodeTelemetryFrame(core_);
    } catch (const DecodeFailure&) {
        // The frame's decoding ends at the failing step; the next line is read.
        ++summary_.decodingFailed;
    }
    summary_.framesNotStored += core_.store.framesNotStored() - notStoredBefore;
}

}  // namespace skarna
