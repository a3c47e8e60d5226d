// make_test_captures: writes captures that drive every path of the capture
// readers and the frame decoders, damaged ones included, so that two builds of
// skarna-decode can be shown to make the same outputs of them.
//
//   make_test_captures [--lf] DIR COUNT [SEED]
//
// Writes COUNT captures into DIR (created when missing), about half KISS
// captures (t00000.kss) and half SatNOGS exports (t00001.csv); one name in
// eight is written in capitals (T00008.KSS), so that a batch's order without
// regard to case differs from the plain byte order.
//
// What the captures hold, each thing in some of them:
// - telemetry frames of Data Types 3 (text messages of every Info Size, past
//   236 too), 7, 128 (OBC: first and later parts, with and without a full size,
//   any data flag, doubles and floats that are NaN, infinite or tiny) and 254
//   (EPS, with battery thermistor readings of 0 that end the decoding of the
//   frame part-way), and of any other Data Type;
// - KISS: numeric time frames (midnight, epoch, far-future milliseconds) and
//   text time frames with "UTC" before, at and after the 25th character;
//   frames of other lengths, long ones that leave stale bytes behind,
//   escapes, FESCs that escape nothing, double FENDs, a missing first or last
//   FEND, noise between frames, runs of more than 32767 bytes, cut files;
// - SatNOGS: CR LF lines, upper-, lower- and mixed-case hex, 541 to 547 hex
//   characters, characters that are not hex digits, fields after a "|",
//   header lines, short and empty lines, lines of tens of thousands of
//   characters, a missing final CR LF, cut files.
// About one capture in 250 holds more than 10000 telemetry frames, so that a
// table of the store runs full.
//
// --lf writes SatNOGS exports only, whose lines end in LF alone or in a mix of
// LF and CR LF; readers treat those differently over time, so they are kept
// out of the default set and compared on their own.
//
// Capture i depends on SEED and i alone: a smaller COUNT writes the first
// captures of a larger one. The random numbers come from a generator written
// out here, and no floating-point arithmetic decides a byte beyond single
// correctly rounded operations, so every platform writes the same files.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "SplitMix64.h"

namespace {

constexpr int FRAME_SIZE = 272;
constexpr int DATA_TYPE_TEXT = 3;
constexpr int DATA_TYPE_BEACON_ONLY = 7;
constexpr int DATA_TYPE_OBC = 128;
constexpr int DATA_TYPE_EPS = 254;
constexpr std::uint8_t KISS_TIME_COMMAND = 9;
constexpr char FEND = '\xC0';
constexpr char FESC = '\xDB';
constexpr char TFEND = '\xDC';
constexpr char TFESC = '\xDD';
constexpr int STORE_CAPACITY = 10000;

// ---------------------------------------------------------------------------
// Numbers

// The generator's numbers, in the shapes this tool draws them.
class Random : public SplitMix64 {
public:
    using SplitMix64::SplitMix64;

    // A whole number from low to high, both included.
    std::int64_t between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool percent(int p) { return static_cast<int>(next() % 100) < p; }
    bool perMille(int p) { return static_cast<int>(next() % 1000) < p; }
    std::uint8_t byte() { return static_cast<std::uint8_t>(next() >> 56); }
    template <typename T>
    T pick(std::initializer_list<T> choices) {
        return choices.begin()[next() % choices.size()];
    }
};

// ---------------------------------------------------------------------------
// Telemetry frames

// A telemetry frame addressed as the ground software numbers it: frame byte k
// at position k + 1, positions 1 to 272. Whatever would lie past 272 is not
// transmitted.
class Frame {
public:
    void byte(int position, std::uint64_t value) {
        if (position >= 1 && position <= FRAME_SIZE) bytes_[static_cast<std::size_t>(position - 1)] = static_cast<std::uint8_t>(value);
    }
    std::uint8_t at(int position) const { return bytes_[static_cast<std::size_t>(position - 1)]; }
    void u16(int position, std::uint64_t value) {
        byte(position, value);
        byte(position + 1, value >> 8);
    }
    void u32(int position, std::uint64_t value) {
        for (int k = 0; k < 4; ++k) byte(position + k, value >> (8 * k));
    }
    // The on-board computer stores its doubles with the two 4-byte halves swapped.
    void doubleSwapped(int position, std::uint64_t bits) {
        u32(position, bits >> 32);
        u32(position + 4, bits);
    }
    void randomBytes(Random& random, int first, int last) {
        for (int p = first; p <= last; ++p) byte(p, random.byte());
    }
    // The EPS analogue readings: a stream of bits, least significant first, from
    // bit 0 of position 41 on.
    void streamBits(int firstBit, int width, std::uint64_t value) {
        for (int b = 0; b < width; ++b) {
            const int bit = firstBit + b;
            const int position = 41 + bit / 8;
            const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
            byte(position, (value >> b) & 1 ? at(position) | mask : at(position) & ~mask);
        }
    }
    std::string bytes() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

private:
    std::array<std::uint8_t, FRAME_SIZE> bytes_{};
};

// Doubles and floats of the OBC block: often plausible values, among them
// exact halves of the last shown digit, sometimes any bit pattern, and now and
// then the values that number formatting must not trip over.
std::uint64_t doubleBits(Random& random) {
    switch (random.between(0, 9)) {
    case 0:
        return random.pick<std::uint64_t>({0x7FF8000000000000ull, 0xFFF8000000000001ull, 0x7FF0000000000000ull,
                                           0xFFF0000000000000ull, 0x8000000000000000ull, 0x0000000000000001ull,
                                           0x7FEFFFFFFFFFFFFFull, 0x3FF0000000000000ull, 0, 0x4415AF1D78B58C40ull});
    case 1:
    case 2: return random.next();
    case 3:
    case 4: return std::bit_cast<std::uint64_t>(static_cast<double>(random.between(-80000, 80000)) / 8.0);
    default: return std::bit_cast<std::uint64_t>(static_cast<double>(random.between(-9000000000, 9000000000)) / 1000.0);
    }
}

std::uint32_t floatBits(Random& random) {
    switch (random.between(0, 9)) {
    case 0:
        return random.pick<std::uint32_t>({0x7FC00000u, 0xFF800001u, 0x7F800000u, 0xFF800000u, 0x80000000u, 1u,
                                           0x7F7FFFFFu, 0x3F800000u, 0u, 0x4B189680u});
    case 1:
    case 2: return static_cast<std::uint32_t>(random.next());
    case 3:
    case 4: return std::bit_cast<std::uint32_t>(static_cast<float>(random.between(-80000, 80000)) / 8.0f);
    default: return std::bit_cast<std::uint32_t>(static_cast<float>(random.between(-9000000, 9000000)) / 1000.0f);
    }
}

// Positions 1 to 38: an AX.25 address field most of the time, then the header.
void fillHeader(Frame& frame, Random& random, std::uint8_t dataType) {
    static constexpr std::uint8_t ADDRESS[16] = {0x86, 0xA2, 0x40, 0x40, 0x40, 0x40, 0xE0, 0xA6,
                                                 0x96, 0x82, 0xA4, 0x9C, 0x82, 0x63, 0x03, 0xF0};
    const bool address = random.percent(85);
    for (int p = 1; p <= 16; ++p) frame.byte(p, address ? ADDRESS[p - 1] : random.byte());
    frame.randomBytes(random, 17, 37);
    // The PA voltage code, the power-save state and the CAN states have a few
    // known values; anything else must pass through as well.
    frame.byte(24, random.percent(85) ? random.pick<std::uint8_t>({64, 32, 16, 0}) : random.byte());
    frame.byte(32, random.percent(85) ? random.between(0, 1) : random.byte());
    frame.byte(35, random.percent(85) ? random.between(0, 3) : random.byte());
    frame.byte(36, random.percent(85) ? random.between(0, 3) : random.byte());
    frame.byte(38, dataType);
}

// Everything after the header that a block does not set: random, zeros or a
// repeated filler byte, as a transmitter pads its frames.
void fillPayload(Frame& frame, Random& random) {
    switch (random.between(0, 2)) {
    case 0: frame.randomBytes(random, 39, FRAME_SIZE); break;
    case 1: break;
    default: {
        const std::uint8_t filler = random.pick<std::uint8_t>({0x55, 0xAA, 0xFF, 0xC0, 0xDB});
        for (int p = 39; p <= FRAME_SIZE; ++p) frame.byte(p, filler);
    }
    }
}

Frame textMessageFrame(Random& random) {
    Frame frame;
    fillPayload(frame, random);
    fillHeader(frame, random, DATA_TYPE_TEXT);
    // Info Size 2 or less gives an empty message; past 236 the message reaches
    // beyond the frame into what earlier frames left in the buffer.
    int infoSize;
    if (random.percent(10)) {
        infoSize = static_cast<int>(random.between(0, 3));
    } else if (random.percent(15)) {
        infoSize = static_cast<int>(random.between(237, 255));
    } else {
        infoSize = static_cast<int>(random.between(4, 236));
    }
    frame.byte(37, infoSize);
    for (int p = 39; p <= std::min(infoSize + 36, FRAME_SIZE); ++p) {
        frame.byte(p, random.percent(85) ? random.between(' ', '~')
                                         : random.pick<std::uint64_t>({0, ';', '"', '\r', '\n', 0xB5, 0xC0, 0xDB, random.byte()}));
    }
    return frame;
}

Frame beaconOnlyFrame(Random& random, std::uint8_t dataType) {
    Frame frame;
    fillPayload(frame, random);
    fillHeader(frame, random, dataType);
    return frame;
}

std::uint8_t otherDataType(Random& random) {
    for (;;) {
        const std::uint8_t type = random.percent(50) ? random.pick<std::uint8_t>({0, 1, 2, 4, 17, 127, 129, 253, 255})
                                                     : random.byte();
        if (type != DATA_TYPE_TEXT && type != DATA_TYPE_OBC && type != DATA_TYPE_EPS) return type;
    }
}

Frame epsFrame(Random& random) {
    Frame frame;
    fillPayload(frame, random);
    fillHeader(frame, random, DATA_TYPE_EPS);
    if (random.percent(5)) {
        // An all-zero block: channels 16 to 44 are written, then channel 45 fails.
        for (int p = 39; p <= 102; ++p) frame.byte(p, 0);
        return frame;
    }
    frame.randomBytes(random, 39, 102);
    // The battery thermistors (stream bits 322-333 and 334-345): a raw value
    // of 0 divides by zero and ends the frame's decoding at that channel.
    constexpr int BATTERY1_BITS = 322;
    constexpr int BATTERY2_BITS = 334;
    const int choice = static_cast<int>(random.between(0, 99));
    if (choice < 15) {
        frame.streamBits(BATTERY1_BITS, 12, 0);
    } else if (choice < 25) {
        frame.streamBits(BATTERY1_BITS, 12, random.between(1, 4095));
        frame.streamBits(BATTERY2_BITS, 12, 0);
    } else if (choice < 30) {
        frame.streamBits(BATTERY1_BITS, 12, random.pick<std::uint64_t>({1, 4095}));
        frame.streamBits(BATTERY2_BITS, 12, random.pick<std::uint64_t>({1, 4095, 491, 492}));
    }
    return frame;
}

Frame obcFrame(Random& random) {
    Frame frame;
    fillPayload(frame, random);
    fillHeader(frame, random, DATA_TYPE_OBC);
    frame.randomBytes(random, 39, FRAME_SIZE);
    frame.u32(39, random.percent(70) ? random.between(0, 99999) : random.next());
    // Only the first part of a message that announces its full size is decoded.
    frame.u16(43, random.percent(10) ? 0 : random.percent(80) ? random.between(1, 700) : random.between(1, 0xFFFF));
    frame.byte(45, random.percent(75) ? 0 : random.between(1, 255));
    std::uint64_t flags;
    switch (random.between(0, 4)) {
    case 0: flags = 0x037F; break;  // every section
    case 1: flags = random.next() & 0xFFFF; break;
    case 2: flags = std::uint64_t{1} << random.pick<int>({0, 1, 2, 3, 4, 5, 6, 8, 9}); break;
    default: flags = random.next() & 0x037F; break;
    }
    frame.u16(46, flags);
    if (random.percent(60)) {
        for (const int p : {221, 229, 237, 245}) frame.doubleSwapped(p, doubleBits(random));
        for (const int p : {256, 260, 264, 272}) frame.u32(p, floatBits(random));
    }
    return frame;
}

// ---------------------------------------------------------------------------
// What a capture holds, before it is written in one format or the other

enum class FrameKind { Text, BeaconOnly, Obc, Eps, Other };

// The mix of Data Types in one capture; each capture draws its own.
struct FrameMix {
    int text, beaconOnly, obc, eps, other;

    static FrameMix drawn(Random& random) {
        return {static_cast<int>(random.between(0, 20)), static_cast<int>(random.between(0, 15)),
                static_cast<int>(random.between(5, 45)), static_cast<int>(random.between(5, 45)),
                static_cast<int>(random.between(0, 15))};
    }
    static FrameMix only(FrameKind kind) {
        return {kind == FrameKind::Text ? 1 : 0, kind == FrameKind::BeaconOnly ? 1 : 0, kind == FrameKind::Obc ? 1 : 0,
                kind == FrameKind::Eps ? 1 : 0, kind == FrameKind::Other ? 1 : 0};
    }
    FrameKind draw(Random& random) const {
        std::int64_t r = random.between(0, text + beaconOnly + obc + eps + other - 1);
        if ((r -= text) < 0) return FrameKind::Text;
        if ((r -= beaconOnly) < 0) return FrameKind::BeaconOnly;
        if ((r -= obc) < 0) return FrameKind::Obc;
        if ((r -= eps) < 0) return FrameKind::Eps;
        return FrameKind::Other;
    }
};

Frame telemetryFrame(Random& random, FrameKind kind) {
    switch (kind) {
    case FrameKind::Text: return textMessageFrame(random);
    case FrameKind::BeaconOnly: return beaconOnlyFrame(random, DATA_TYPE_BEACON_ONLY);
    case FrameKind::Obc: return obcFrame(random);
    case FrameKind::Eps: return epsFrame(random);
    case FrameKind::Other: break;
    }
    return beaconOnlyFrame(random, otherDataType(random));
}

// How many telemetry frames a capture carries, and of which kinds.
struct CapturePlan {
    int frames;
    FrameMix mix;

    static CapturePlan drawn(Random& random) {
        if (random.perMille(4)) {
            // Past the store's 10000 slots, frames lost to damage included;
            // sometimes of one kind, so that the EPS or OBC table runs full too.
            const int frames = static_cast<int>(random.between(STORE_CAPACITY + 400, STORE_CAPACITY + 900));
            switch (random.between(0, 3)) {
            case 0: return {frames, FrameMix::only(FrameKind::Eps)};
            case 1: return {frames, FrameMix{0, 0, 1, 0, 0}};
            default: return {frames, FrameMix::drawn(random)};
            }
        }
        const int frames = static_cast<int>(random.percent(10) ? random.between(100, 600) : random.between(1, 60));
        return {frames, FrameMix::drawn(random)};
    }
};

// Keeps a big capture's OBC frames decodable, so that the OBC table fills.
Frame decodableObcFrame(Random& random) {
    Frame frame = obcFrame(random);
    frame.byte(45, 0);
    if (frame.at(43) == 0 && frame.at(44) == 0) frame.u16(43, 234);
    return frame;
}

// A reception time in milliseconds since 1970 that moves on from frame to frame.
class Clock {
public:
    explicit Clock(Random& random)
        : millis_(random.between(1514764800000, 1924991999999)) {}  // 2018 to 2030
    std::uint64_t advance(Random& random) {
        millis_ += static_cast<std::uint64_t>(random.between(300, 9000));
        return millis_;
    }
    std::uint64_t now() const { return millis_; }

private:
    std::uint64_t millis_;
};

struct Civil {
    std::int64_t year;
    int month, day, hour, minute, second, millis;
};

// Milliseconds since 1970 to the proleptic Gregorian calendar, UTC.
Civil civilOf(std::uint64_t unixMillis) {
    const auto days = static_cast<std::int64_t>(unixMillis / 86400000);
    const auto msOfDay = static_cast<std::int64_t>(unixMillis % 86400000);
    const std::int64_t z = days + 719468;
    const std::int64_t era = z / 146097;
    const auto dayOfEra = static_cast<std::int64_t>(z - era * 146097);
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yearOfEra + era * 400 + (month <= 2), month, day, static_cast<int>(msOfDay / 3600000),
            static_cast<int>(msOfDay / 60000 % 60), static_cast<int>(msOfDay / 1000 % 60),
            static_cast<int>(msOfDay % 1000)};
}

std::string secondsText(std::uint64_t unixMillis) {
    const Civil c = civilOf(unixMillis);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(c.year), c.month,
                  c.day, c.hour, c.minute, c.second);
    return text;
}

// Characters that a time text should survive in a report and an export: the
// export's separator and quote, a spreadsheet's formula starts, a lone CR, the
// micro sign, bytes of no code page.
char oddCharacter(Random& random) {
    return random.pick<char>({';', '"', '=', '+', '-', '@', ',', ' ', '\t', '\r', '\0', '\xB5', '\xFF', '|', 'U'});
}

std::string randomBytes(Random& random, std::size_t count, bool withFend) {
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random.byte());
        if (!withFend && c == FEND) c = '\x01';
    }
    return bytes;
}

// ---------------------------------------------------------------------------
// KISS captures

std::string kissEscaped(const std::string& frame) {
    std::string escaped;
    escaped.reserve(frame.size() + 8);
    for (const char c : frame) {
        if (c == FEND) {
            escaped += FESC;
            escaped += TFEND;
        } else if (c == FESC) {
            escaped += FESC;
            escaped += TFESC;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// A FESC that escapes nothing stays in the frame: inserted, put in place of a
// byte (the frame keeps its length and may still be decoded), or left as the
// run's last byte; or FESC TFESC before a plain TFEND, which is no FEND.
void damageEscapes(std::string& run, Random& random) {
    if (run.empty()) return;
    const auto at = static_cast<std::size_t>(random.between(0, static_cast<std::int64_t>(run.size()) - 1));
    const bool escapeStartsHere = at > 0 && run[at - 1] == FESC;
    const auto followsPlainly = [&](std::size_t i) { return i >= run.size() || (run[i] != TFEND && run[i] != TFESC); };
    switch (random.between(0, 3)) {
    case 0:
        if (!escapeStartsHere && followsPlainly(at)) run.insert(at, 1, FESC);
        break;
    case 1:
        if (!escapeStartsHere && run[at] != FESC && followsPlainly(at + 1)) run[at] = FESC;
        break;
    case 2: run += FESC; break;
    default:
        if (!escapeStartsHere && run[at] != FESC) run.insert(at, std::string{FESC, TFESC, TFEND});
        break;
    }
}

std::string numericTimeFrame(std::uint64_t millis) {
    std::string frame(1, static_cast<char>(KISS_TIME_COMMAND));
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>(millis >> shift);
    return frame;
}

// A text time frame: the time is taken only when "UTC" stands at the 25th
// character or later, counting the command byte as the first.
std::string textTimeFrame(Random& random, std::uint64_t millis) {
    const Civil c = civilOf(millis);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%s.%03d ", secondsText(millis).c_str(), c.millis);
    std::string frame(1, static_cast<char>(KISS_TIME_COMMAND));
    switch (random.between(0, 6)) {
    case 0:
    case 1: frame += std::string("rx_time ") + stamp + "UTC"; break;
    case 2: {
        // "UTC" at the 24th, 25th or 26th character.
        const int before = static_cast<int>(random.between(22, 24));
        std::string text = stamp;
        while (static_cast<int>(text.size()) < before) text.insert(0, 1, ' ');
        frame += text.substr(text.size() - static_cast<std::size_t>(before)) + "UTC";
        break;
    }
    case 3:
        // A first "UTC" too early; a later one does not count.
        frame += std::string("UTC rx_time ") + stamp + "UTC";
        break;
    case 4: frame += std::string("rx_time ") + stamp + random.pick<const char*>({"utc", "GMT", "UT C", ""}); break;
    case 5: {
        std::string text = std::string(stamp) + "UTC";
        for (int k = 0; k < 3; ++k) text[static_cast<std::size_t>(random.between(0, 23))] = oddCharacter(random);
        frame += "rx " + text;
        break;
    }
    default: frame += randomBytes(random, static_cast<std::size_t>(random.between(0, 40)), true) + "UTC" +
                      randomBytes(random, static_cast<std::size_t>(random.between(0, 8)), true);
    }
    return frame;
}

// Milliseconds that a numeric time frame may carry besides the plausible ones.
std::uint64_t unusualMillis(Random& random, std::uint64_t now) {
    switch (random.between(0, 5)) {
    case 0: return 0;
    case 1: return now / 86400000 * 86400000;  // a whole midnight
    case 2: return now / 1000 * 1000 + random.pick<std::uint64_t>({7, 999, 10, 100});
    case 3: return random.next();
    case 4: return ~std::uint64_t{0};
    default: return random.between(0, 253402300799999);  // up to the year 9999
    }
}

// A frame that is neither telemetry nor time: short, long enough to leave
// stale bytes behind telemetry frames, past the 513 bytes the buffer keeps, or
// just one byte off the telemetry length.
std::string otherFrame(Random& random) {
    std::size_t length;
    switch (random.between(0, 5)) {
    case 0: length = static_cast<std::size_t>(random.between(1, 30)); break;
    case 1: length = random.pick<std::size_t>({9, 272, 274, 512, 513, 514}); break;
    case 2: length = static_cast<std::size_t>(random.between(515, 3000)); break;
    default: length = static_cast<std::size_t>(random.between(274, 512)); break;
    }
    std::string frame = randomBytes(random, length, true);
    if (frame[0] == static_cast<char>(KISS_TIME_COMMAND)) frame[0] = 0;
    return frame;
}

// A run of more than 32767 bytes, or close to that count: after unescaping,
// or only before (escaped FENDs count one byte each), sometimes a text time
// frame with its "UTC" far inside.
std::string overlongRun(Random& random) {
    const auto length = static_cast<std::size_t>(random.percent(30) ? random.pick<std::int64_t>({32766, 32767, 32768, 32769})
                                                                    : random.between(32770, 70000));
    std::string run;
    switch (random.between(0, 3)) {
    case 0:
        // Escaped FENDs: twice as many bytes in the file as in the frame.
        for (std::size_t k = 0; k < length; ++k) run += k % 2 == 0 ? FESC : TFEND;
        run.insert(0, 1, '\0');
        break;
    case 1: {
        std::string frame = randomBytes(random, length, false);
        frame[0] = static_cast<char>(KISS_TIME_COMMAND);
        frame.replace(frame.size() - 40, 3, "UTC");
        run = kissEscaped(frame);
        break;
    }
    default: {
        std::string frame = randomBytes(random, length, false);
        if (frame[0] == static_cast<char>(KISS_TIME_COMMAND)) frame[0] = 0;
        run = kissEscaped(frame);
    }
    }
    return run;
}

struct KissDamage {
    bool noLeadingFend, singleFends, extraFends, escapes, noise, overlong, otherFrames;
    int timeFrames;  // 0 before every frame, 1 now and then, 2 never
    int textTimePercent;

    static KissDamage drawn(Random& random, bool big) {
        KissDamage d{};
        d.noLeadingFend = random.percent(15);
        d.singleFends = random.percent(30);
        d.extraFends = random.percent(20);
        d.escapes = random.percent(25);
        d.noise = !big && random.percent(20);
        d.overlong = !big && random.percent(4);
        d.otherFrames = random.percent(40);
        d.timeFrames = random.percent(70) ? 0 : random.percent(50) ? 1 : 2;
        d.textTimePercent = random.percent(60) ? 3 : static_cast<int>(random.between(10, 60));
        return d;
    }
};

class KissCaptureWriter {
public:
    KissCaptureWriter(Random& random, const KissDamage& damage) : random_(random), damage_(damage) {}

    void frame(const std::string& unescaped) { run(kissEscaped(unescaped), damage_.escapes && random_.percent(10)); }

    void run(std::string escaped, bool damaged) {
        if (damaged) damageEscapes(escaped, random_);
        const bool first = bytes_.empty();
        // gr-satellites opens and closes every frame with a FEND; other writers
        // only close it.
        if (!damage_.singleFends && !(first && damage_.noLeadingFend)) bytes_ += FEND;
        if (damage_.extraFends && random_.percent(10)) bytes_.append(static_cast<std::size_t>(random_.between(1, 3)), FEND);
        bytes_ += escaped;
        bytes_ += FEND;
    }

    // Noise from the receiver between frames, FENDs and FESCs included; without
    // a FEND of its own it joins the following frame into one run.
    void noise() { bytes_ += randomBytes(random_, static_cast<std::size_t>(random_.between(1, 400)), true); }

    std::string& bytes() { return bytes_; }

private:
    Random& random_;
    const KissDamage& damage_;
    std::string bytes_;
};

std::string kissCapture(Random& random) {
    if (random.perMille(5)) return {};
    if (random.perMille(5)) return std::string(static_cast<std::size_t>(random.between(1, 20)), FEND);
    const CapturePlan plan = CapturePlan::drawn(random);
    const bool big = plan.frames > STORE_CAPACITY;
    const KissDamage damage = KissDamage::drawn(random, big);
    KissCaptureWriter writer(random, damage);
    Clock clock(random);

    for (int i = 0; i < plan.frames; ++i) {
        const std::uint64_t millis = clock.advance(random);
        const bool timed = damage.timeFrames == 0 || (damage.timeFrames == 1 && random.percent(15));
        if (timed) {
            if (random.percent(damage.textTimePercent)) {
                writer.frame(textTimeFrame(random, millis));
            } else {
                writer.frame(numericTimeFrame(random.percent(3) ? unusualMillis(random, millis) : millis));
            }
        }
        if (damage.otherFrames && random.percent(8)) writer.frame(otherFrame(random));
        if (damage.noise && random.percent(5)) writer.noise();
        if (damage.overlong && random.percent(3)) writer.run(overlongRun(random), false);

        const FrameKind kind = plan.mix.draw(random);
        const Frame frame = big && kind == FrameKind::Obc ? decodableObcFrame(random) : telemetryFrame(random, kind);
        // A KISS data frame for port 0 carries command byte 0; any other byte
        // but 9 is read the same, and 9 makes the frame a text time frame.
        std::uint8_t command = 0;
        if (random.percent(5)) command = random.pick<std::uint8_t>({0x10, 0x01, 0xC0, 0xDB, 0xFF, KISS_TIME_COMMAND, random.byte()});
        writer.frame(std::string(1, static_cast<char>(command)) + frame.bytes());
    }

    std::string& bytes = writer.bytes();
    if (random.percent(10) && !bytes.empty() && bytes.back() == FEND) bytes.pop_back();  // the last frame is lost
    if (random.percent(8) && bytes.size() > 1) {
        // Cut while writing: somewhere in the last few frames.
        const auto cut = static_cast<std::int64_t>(bytes.size()) - random.between(1, std::min<std::int64_t>(1500, static_cast<std::int64_t>(bytes.size()) - 1));
        bytes.resize(static_cast<std::size_t>(cut));
    }
    if (random.percent(3)) bytes += randomBytes(random, static_cast<std::size_t>(random.between(1, 300)), false);
    return std::move(bytes);
}

// ---------------------------------------------------------------------------
// SatNOGS exports

enum class HexCase { Upper, Lower, Mixed };

std::string hexText(const std::string& bytes, HexCase hexCase, Random& random) {
    static constexpr char UPPER[] = "0123456789ABCDEF";
    static constexpr char LOWER[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        const char* digits = hexCase == HexCase::Upper ? UPPER : hexCase == HexCase::Lower ? LOWER : random.percent(50) ? UPPER : LOWER;
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// Pairs that are not two hex digits: the reader takes the leading hex digits
// of each pair after dropping blanks, tabs and LFs and a "0x" or "&H" prefix.
std::string oddPair(Random& random, bool withLf) {
    std::string pair = random.pick<const char*>({"zz", "g1", "7z", "x1", " 5", "5 ", "\t7", "0x", "0X", "&H", "&h",
                                                 "  ", "-1", "+A", ";;", "\"4", "\xB5" "1", "|"});
    if (pair.size() == 1) pair += "0";
    if (withLf && random.percent(30)) pair[random.percent(50) ? 0 : 1] = '\n';
    return pair;
}

struct SatnogsStyle {
    HexCase hexCase;
    int oddLengths, nonHex, otherLengths, shortLines, emptyLines, oddTimes, oddSeparators;  // percent of lines
    bool header, veryLongLine;
    int trailer;  // what follows the frame: 0 "|| station", 1 nothing, 2 "|", 3 several fields

    static SatnogsStyle drawn(Random& random, bool big) {
        SatnogsStyle s{};
        s.hexCase = random.percent(60) ? HexCase::Upper : random.percent(60) ? HexCase::Lower : HexCase::Mixed;
        const bool damaged = !big && random.percent(60);
        s.oddLengths = damaged ? static_cast<int>(random.between(0, 15)) : 0;
        s.nonHex = damaged ? static_cast<int>(random.between(0, 15)) : 0;
        s.otherLengths = damaged ? static_cast<int>(random.between(0, 10)) : 0;
        s.shortLines = damaged ? static_cast<int>(random.between(0, 5)) : 0;
        s.emptyLines = damaged ? static_cast<int>(random.between(0, 3)) : 0;
        s.oddTimes = damaged ? static_cast<int>(random.between(0, 10)) : 0;
        s.oddSeparators = damaged ? static_cast<int>(random.between(0, 5)) : 0;
        s.header = random.percent(25);
        s.veryLongLine = !big && random.percent(5);
        s.trailer = static_cast<int>(random.between(0, 3));
        return s;
    }
};

class SatnogsLineWriter {
public:
    SatnogsLineWriter(Random& random, const SatnogsStyle& style, bool lf) : random_(random), style_(style), lf_(lf) {}

    // One line without its line end.
    std::string line(std::uint64_t millis, const Frame& frame) {
        if (random_.percent(style_.emptyLines)) return {};
        if (random_.percent(style_.shortLines)) return shortLine(millis);

        std::string time = secondsText(millis);
        if (random_.percent(style_.oddTimes)) {
            for (int k = 0; k < 3; ++k) time[static_cast<std::size_t>(random_.between(0, 18))] = character();
        }
        const char separator = random_.percent(style_.oddSeparators) ? random_.pick<char>({',', ' ', ';', 'x'}) : '|';

        std::string hex;
        if (random_.percent(style_.otherLengths)) {
            hex = hexText(frame.bytes().substr(0, static_cast<std::size_t>(random_.between(0, 271))), style_.hexCase, random_);
            if (random_.percent(30)) hex += hexText(randomBytes(random_, static_cast<std::size_t>(random_.between(1, 300)), true), style_.hexCase, random_);
        } else {
            hex = hexText(frame.bytes(), style_.hexCase, random_);
            if (random_.percent(style_.oddLengths)) oddLength(hex);
            if (random_.percent(style_.nonHex)) {
                const int pairs = static_cast<int>(random_.between(1, 3));
                for (int k = 0; k < pairs; ++k) {
                    const auto at = static_cast<std::size_t>(2 * random_.between(0, static_cast<std::int64_t>(hex.size() / 2) - 1));
                    hex.replace(at, 2, oddPair(random_, lf_));
                }
            }
        }
        return time + separator + hex + trailer();
    }

    std::string veryLongLine(std::uint64_t millis) {
        const auto length = static_cast<std::size_t>(random_.between(30000, 90000));
        std::string hex = hexText(randomBytes(random_, length / 2, true), style_.hexCase, random_);
        if (length % 2) hex += 'A';
        return secondsText(millis) + "|" + hex + trailer();
    }

private:
    char character() { return oddCharacter(random_); }

    // 541 to 547 characters: 543 and 545 still count 272 bytes, 547 count 274.
    void oddLength(std::string& hex) {
        switch (random_.between(0, 6)) {
        case 0: hex.pop_back(); break;                                        // 543
        case 1: hex += random_.pick<char>({'0', 'F', 'a', ' ', '\t'}); break;  // 545
        case 2: hex += "000"; break;                                          // 547
        case 3: hex += "00"; break;                                           // 546
        case 4: hex.resize(hex.size() - 2); break;                            // 542
        case 5: hex.resize(hex.size() - 3); break;                            // 541
        default: hex += random_.pick<const char*>({" ", "\t", "  "}); break;
        }
    }

    std::string trailer() {
        switch (style_.trailer) {
        case 0: return "|| Lindvik VHF";
        case 1: return "";
        case 2: return "|";
        default: return "|" + std::to_string(random_.between(0, 999999)) + "|observer;x|\"quoted\"|";
        }
    }

    std::string shortLine(std::uint64_t millis) {
        const std::string full = secondsText(millis) + "|" + random_.pick<const char*>({"A", "AB", "ABC", "0"});
        return full.substr(0, static_cast<std::size_t>(random_.between(1, static_cast<std::int64_t>(full.size()))));
    }

    Random& random_;
    const SatnogsStyle& style_;
    bool lf_;
};

std::string satnogsExport(Random& random, bool lf) {
    if (random.perMille(5)) return {};
    const CapturePlan plan = CapturePlan::drawn(random);
    const bool big = plan.frames > STORE_CAPACITY;
    const SatnogsStyle style = SatnogsStyle::drawn(random, big);
    SatnogsLineWriter writer(random, style, lf);
    Clock clock(random);

    // LF alone, or LF mixed with CR LF, per file.
    const int lfPercent = !lf ? 0 : random.percent(60) ? 100 : static_cast<int>(random.between(10, 90));
    std::vector<std::string> lines;
    if (style.header) lines.push_back(random.pick<const char*>({"timestamp|frame|observer|station", "Timestamp,Frame",
                                                                "time                |data"}));
    const int veryLongAt = style.veryLongLine ? static_cast<int>(random.between(0, plan.frames - 1)) : -1;
    for (int i = 0; i < plan.frames; ++i) {
        const std::uint64_t millis = clock.advance(random);
        if (i == veryLongAt) lines.push_back(writer.veryLongLine(millis));
        const FrameKind kind = plan.mix.draw(random);
        const Frame frame = big && kind == FrameKind::Obc ? decodableObcFrame(random) : telemetryFrame(random, kind);
        lines.push_back(writer.line(millis, frame));
    }
    // An export lists the newest frame first.
    std::reverse(lines.begin() + (style.header ? 1 : 0), lines.end());

    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += random.percent(lfPercent) ? "\n" : "\r\n";
    }
    if (random.percent(12)) {
        // The last line has no line end and is not read.
        text.resize(text.size() - (text.size() >= 2 && text[text.size() - 2] == '\r' ? 2 : 1));
    } else if (random.percent(8) && text.size() > 1) {
        const auto cut = static_cast<std::int64_t>(text.size()) - random.between(1, std::min<std::int64_t>(3000, static_cast<std::int64_t>(text.size()) - 1));
        text.resize(static_cast<std::size_t>(cut));
    }
    return text;
}

// ---------------------------------------------------------------------------

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

std::string captureName(int index, bool satnogs, bool capitals) {
    char name[32];
    std::snprintf(name, sizeof name, capitals ? "T%05d.%s" : "t%05d.%s", index,
                  satnogs ? (capitals ? "CSV" : "csv") : (capitals ? "KSS" : "kss"));
    return name;
}

bool parseWhole(const char* text, std::uint64_t& value) {
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return *text != '\0' && *end == '\0';
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--lf] DIR COUNT [SEED]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool lf = !args.empty() && args[0] == "--lf";
    if (lf) args.erase(args.begin());
    std::uint64_t count = 0;
    std::uint64_t seed = 1;
    if (args.size() < 2 || args.size() > 3 || !parseWhole(args[1].c_str(), count) || count > 99999 ||
        (args.size() == 3 && !parseWhole(args[2].c_str(), seed))) {
        return usage(argv[0]);
    }
    const std::string directory = args[0];
    std::error_code error;
    std::filesystem::create_directories(directory, error);

    std::uint64_t total = 0;
    int satnogsCount = 0;
    for (int i = 0; i < static_cast<int>(count); ++i) {
        // Each capture has its own stream of numbers, started from a scrambled
        // mix of the seed and its index (neighbouring plain states would give
        // streams shifted by one number).
        Random starter(seed ^ (static_cast<std::uint64_t>(i) * 0xD1B54A32D192ED03ull) ^ (lf ? 0x5F0F0F0Full : 0));
        Random random(starter.next());
        const bool satnogs = lf || random.percent(50);
        const std::string bytes = satnogs ? satnogsExport(random, lf) : kissCapture(random);
        const std::string path = directory + "/" + captureName(i, satnogs, i % 8 == 7);
        if (!writeFile(path, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        total += bytes.size();
        satnogsCount += satnogs ? 1 : 0;
    }
    std::printf("%s: %llu captures (%llu KISS, %d SatNOGS), %llu bytes\n", directory.c_str(),
                static_cast<unsigned long long>(count), static_cast<unsigned long long>(count - static_cast<unsigned>(satnogsCount)),
                satnogsCount, static_cast<unsigned long long>(total));
    return 0;
}
