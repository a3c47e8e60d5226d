#include "intake/SatnogsCsvReader.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "decode/BeaconDecoder.h"
#include "core/DecodeFailure.h"
#include "core/FieldReaders.h"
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

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isDroppedBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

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
    buffer.frameLength = static_cast<std::int16_t>(std::min(byteCount, LONGEST_COUNTED_LINE));

    const std::size_t stored = std::min(byteCount, static_cast<std::size_t>(FRAME_BUFFER_LAST));
    buffer.hexDump.assign("00 00 ");
    buffer.hexDump.reserve(6 + 3 * stored);
    for (std::size_t i = 1; i <= stored; ++i) {
        // The last pair of an odd-length text is its single remaining character.
        const auto byte = static_cast<std::uint8_t>(parseHexNumber(hexText.substr(2 * i - 2, 2)));
        buffer.frameBytes[i] = byte;
        appendHexDumpByte(buffer.hexDump, byte);
    }

    if (byteCount != TELEMETRY_FRAME_SIZE) {
        ++summary_.linesNotUnderstood;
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
