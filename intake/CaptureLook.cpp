#include "intake/CaptureLook.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "core/ChannelTable.h"
#include "intake/KissCaptureReader.h"

namespace skarna {
namespace {

constexpr std::uint8_t TELEMETRY_COMMAND = 0x00;
constexpr std::uint8_t TIME_COMMAND = 0x09;

// The first frame, after any FENDs that open the capture, has a telemetry or
// time command byte and is closed by a FEND.
bool startsWithKissFrame(std::string_view bytes) {
    const std::size_t start = bytes.find_first_not_of(static_cast<char>(FEND));
    if (start == std::string_view::npos) return false;
    const auto command = static_cast<std::uint8_t>(bytes[start]);
    if (command != TELEMETRY_COMMAND && command != TIME_COMMAND) return false;
    return bytes.find(static_cast<char>(FEND), start) != std::string_view::npos;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// "2020-11-26 18:31:56|86A240...||station": a time, "|" and nothing but hex
// digits up to the next "|" or the line end. Returns where the "|" stands, or
// npos for another line.
std::size_t satnogsBarOf(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos || bar == 0) return std::string_view::npos;
    const std::string_view hex = line.substr(bar + 1, line.find('|', bar + 1) - (bar + 1));
    return hex.size() >= 2 && std::all_of(hex.begin(), hex.end(), isHexDigit) ? bar : std::string_view::npos;
}

// A SatNOGS export is known by one of its first lines.
constexpr int SATNOGS_LINES_LOOKED_AT = 4;

// Where a SatNOGS export's frame starts: after 19 characters of time and "|".
constexpr std::size_t SATNOGS_BAR = 19;

// SatnogsLines when one of the first lines is a line of a SatNOGS export,
// SatnogsLinesOtherTime when they are such lines with a time of another length.
std::optional<CaptureLook> satnogsLookOf(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);  // a byte order mark
    std::optional<CaptureLook> look;
    std::size_t start = 0;
    for (int line = 0; line < SATNOGS_LINES_LOOKED_AT && start < bytes.size(); ++line) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        const std::size_t bar = satnogsBarOf(bytes.substr(start, end - start));
        if (bar == SATNOGS_BAR) return CaptureLook::SatnogsLines;
        if (bar != std::string_view::npos) look = CaptureLook::SatnogsLinesOtherTime;
        start = end + 1;
    }
    return look;
}

// The export's header line: "time;" and the caption of each channel, each
// closed by ";", the first channel's "RF ID".
bool startsWithExportHeader(std::string_view bytes) {
    const std::string_view line = bytes.substr(0, bytes.find('\n'));
    return line.starts_with("time;RF ID;") && std::count(line.begin(), line.end(), ';') == 1 + CHANNEL_COUNT;
}

bool isText(std::string_view bytes) {
    const auto printable = std::count_if(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 || c == '\r' || c == '\n' || c == '\t';
    });
    return bytes.find('\0') == std::string_view::npos && static_cast<std::size_t>(printable) * 100 >= bytes.size() * 95;
}

// A first KISS frame that is still being written: FENDs alone so far, or a
// telemetry or time command byte after them that no FEND has closed yet. A
// telemetry frame takes at most 546 bytes on disk (every byte escaped); a run
// far longer than that is no frame of a capture being written.
constexpr std::size_t LONGEST_OPEN_FRAME = 4096;

bool opensKissFrame(std::string_view bytes) {
    const std::size_t start = bytes.find_first_not_of(static_cast<char>(FEND));
    if (start == std::string_view::npos) return true;
    const auto command = static_cast<std::uint8_t>(bytes[start]);
    return (command == TELEMETRY_COMMAND || command == TIME_COMMAND) &&
           bytes.find(static_cast<char>(FEND), start) == std::string_view::npos &&
           bytes.size() - start <= LONGEST_OPEN_FRAME;
}

// A capture may begin with the end of a frame its recorder was writing when
// the file was begun (logrotate's copytruncate empties the file while the
// recorder goes on, a capture cut out of a longer one): up to a telemetry
// frame's bytes on disk before the first FEND, the frames that follow it
// tell whether it is a capture.
constexpr std::size_t LONGEST_FRAME_ON_DISK = 2 * KISS_TELEMETRY_FRAME_SIZE;  // every byte escaped

bool beginsAfterACutFrame(std::string_view bytes) {
    const std::size_t end = bytes.find(static_cast<char>(FEND));
    if (end == std::string_view::npos || end > LONGEST_FRAME_ON_DISK) return false;
    const std::string_view rest = bytes.substr(end);
    return startsWithKissFrame(rest) || opensKissFrame(rest);
}

}  // namespace

CaptureLook captureLookOf(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return CaptureLook::Unreadable;
    // Only the bytes read are looked at: the buffer is not cleared first.
    const auto buffer = std::make_unique_for_overwrite<char[]>(CAPTURE_LOOK_BYTES);
    const std::string_view bytes(buffer.get(), std::fread(buffer.get(), 1, CAPTURE_LOOK_BYTES, file));
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return CaptureLook::Unreadable;
    return captureLookOfBytes(bytes);
}

CaptureLook captureLookOfBytes(std::string_view bytes) {
    bytes = bytes.substr(0, CAPTURE_LOOK_BYTES);
    if (bytes.empty()) return CaptureLook::Empty;
    if (startsWithKissFrame(bytes)) return CaptureLook::KissFrames;
    // Every SQLite database starts with these 16 bytes.
    if (bytes.starts_with(std::string_view("SQLite format 3\0", 16))) return CaptureLook::Archive;
    if (const auto satnogs = satnogsLookOf(bytes)) return *satnogs;
    if (startsWithExportHeader(bytes)) return CaptureLook::OwnExport;
    return isText(bytes) ? CaptureLook::Text : CaptureLook::Binary;
}

std::optional<CaptureLook> notACaptureOf(CaptureKind readAs, std::string_view firstBytes) {
    const CaptureLook look = captureLookOfBytes(firstBytes);
    if (look == CaptureLook::Empty) return std::nullopt;
    if (readAs == CaptureKind::Kiss) {
        if (look == CaptureLook::KissFrames || opensKissFrame(firstBytes) || beginsAfterACutFrame(firstBytes))
            return std::nullopt;
        return look;
    }
    if (look == CaptureLook::SatnogsLines) return std::nullopt;
    // Text may still be a header before the frame lines, or a first line not
    // yet ended; bytes that are not text can never become an export.
    const auto lineEnds = std::count(firstBytes.begin(), firstBytes.end(), '\n');
    if (look == CaptureLook::Text && lineEnds < SATNOGS_LINES_LOOKED_AT && firstBytes.size() < CAPTURE_LOOK_BYTES)
        return std::nullopt;
    return look;
}

}  // namespace skarna
