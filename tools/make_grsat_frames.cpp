// make_grsat_frames: prints the telemetry frames that gr-satellites is given to
// write the interoperability capture, one frame per line as hexadecimal text.
//
//   make_grsat_frames [COUNT]      COUNT frames, 60 when not given
//
// Every frame is 272 bytes. The Data Types follow each other as 254 (EPS), 128
// (OBC), 3 (text message) and 7 (a block the ground software does not decode);
// every other byte is random, except where a random value would end the
// decoding of the frame or keep its block from being decoded:
//   EPS   the battery thermistor readings (positions 81 to 84) are never 0;
//   OBC   the part number (position 45) is 0 and the message size (43 and 44)
//         is not 0, so that the block is decoded;
//   text  the Info Size (position 37) keeps the message inside the frame.
// Positions are numbered as the ground software numbers them: frame byte k at
// position k + 1. The random numbers come from std::mt19937_64 with a fixed
// seed, whose output the C++ standard fixes, so every run prints the same frames.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int FRAME_SIZE = 272;
constexpr int DATA_TYPES[] = {254, 128, 3, 7};
constexpr std::uint64_t SEED = 0x6752'5341'5431ull;
// The text message runs from position 39 to Info Size + 36, and the frame ends at 272.
constexpr int LARGEST_INFO_SIZE = FRAME_SIZE - 36;

class Frame {
public:
    std::uint8_t& at(int position) { return bytes_[static_cast<std::size_t>(position - 1)]; }
    std::uint8_t at(int position) const { return bytes_[static_cast<std::size_t>(position - 1)]; }
    // A 12-bit reading packed least significant bit first from bit startBit of position on.
    unsigned bits12(int position, int startBit) const {
        const unsigned word = at(position) | at(position + 1) << 8 | at(position + 2) << 16;
        return (word >> startBit) & 0xFFF;
    }
    std::string hex() const {
        static constexpr char digits[] = "0123456789ABCDEF";
        std::string text;
        for (const std::uint8_t byte : bytes_) {
            text += digits[byte >> 4];
            text += digits[byte & 0x0F];
        }
        return text;
    }

private:
    std::array<std::uint8_t, FRAME_SIZE> bytes_{};
};

class RandomBytes {
public:
    explicit RandomBytes(std::uint64_t seed) : engine_(seed) {}
    std::uint8_t next() { return static_cast<std::uint8_t>(engine_() >> 56); }
    void fill(Frame& frame, int first, int last) {
        for (int position = first; position <= last; ++position) frame.at(position) = next();
    }

private:
    std::mt19937_64 engine_;
};

Frame makeFrame(RandomBytes& random, int dataType) {
    Frame frame;
    random.fill(frame, 1, FRAME_SIZE);
    frame.at(38) = static_cast<std::uint8_t>(dataType);
    switch (dataType) {
    case 254:
        // A thermistor reading of 0 cannot be converted and ends the frame's decoding.
        while (frame.bits12(81, 2) == 0 || frame.bits12(82, 6) == 0) random.fill(frame, 81, 84);
        break;
    case 128:
        frame.at(45) = 0;
        while (frame.at(43) == 0 && frame.at(44) == 0) random.fill(frame, 43, 44);
        break;
    case 3:
        frame.at(37) = static_cast<std::uint8_t>(2 + frame.at(37) % (LARGEST_INFO_SIZE - 1));
        break;
    default: break;
    }
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 60;
    if (argc > 2 || (argc == 2 && (count = std::atoi(argv[1])) <= 0)) {
        std::fprintf(stderr, "usage: %s [COUNT]\n", argv[0]);
        return 2;
    }
    RandomBytes random(SEED);
    for (int n = 0; n < count; ++n) {
        const int dataType = DATA_TYPES[n % 4];
        std::printf("%s\n", makeFrame(random, dataType).hex().c_str());
    }
    return 0;
}
