// A run read whole from the bytes at hand: its end found and its escapes
// undone in one pass, never writing past the room it was given.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "intake/KissRun.h"
#include "intake/WholeKissRun.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

using test::bytesOf;

constexpr char CANARY = '\x5A';

struct Outcome {
    std::optional<WholeKissRun> run;
    std::string frame;           // the unescaped bytes, when the run was found
    bool wroteBeyondRoom = false;
};

// The bytes are copied into memory of exactly their size, so that a read past
// them shows under the address sanitizer; the output has canaries past its room.
Outcome readWhole(const std::string& bytes, std::size_t room) {
    const auto input = std::make_unique<char[]>(std::max<std::size_t>(bytes.size(), 1));
    std::copy(bytes.begin(), bytes.end(), input.get());
    std::vector<char> out(room + WHOLE_RUN_SLACK + 32, CANARY);
    Outcome outcome;
    outcome.run = unescapeWholeRun({input.get(), bytes.size()}, out.data(), room);
    if (outcome.run) outcome.frame.assign(out.data(), outcome.run->length);
    outcome.wroteBeyondRoom =
        std::any_of(out.begin() + static_cast<std::ptrdiff_t>(room + WHOLE_RUN_SLACK), out.end(), [](char c) { return c != CANARY; });
    return outcome;
}

TEST(WholeKissRun, FindsTheEndAndUndoesTheEscapes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t room;
        std::optional<std::size_t> escapedLength;  // none: not read whole
        std::string frame;
    };
    const std::string block(16, 'a');
    const Case cases[] = {
        {"an empty run", bytesOf({0xC0, 0x41}), 100, 0, ""},
        {"plain bytes", bytesOf({0x41, 0x42, 0xC0, 0x43}), 100, 2, "AB"},
        {"FESC TFEND and FESC TFESC", bytesOf({0x01, 0xDB, 0xDC, 0xDB, 0xDD, 0x02, 0xC0}), 100, 6, bytesOf({0x01, 0xC0, 0xDB, 0x02})},
        {"a FESC before another byte stays", bytesOf({0xDB, 0x41, 0xDB, 0xDB, 0xDC, 0xC0}), 100, 5, bytesOf({0xDB, 0x41, 0xDB, 0xC0})},
        {"a FESC just before the FEND stays", bytesOf({0x41, 0xDB, 0xC0}), 100, 2, bytesOf({0x41, 0xDB})},
        {"no FEND", bytesOf({0x41, 0x42}), 100, std::nullopt, ""},
        {"a FESC at the end of the bytes", bytesOf({0x41, 0xDB}), 100, std::nullopt, ""},
        {"nothing at all", "", 100, std::nullopt, ""},
        {"escapes astride a block of sixteen", block.substr(0, 15) + bytesOf({0xDB, 0xDC}) + block + bytesOf({0xC0}) + block,
         100, 33, block.substr(0, 15) + bytesOf({0xC0}) + block},
        {"a FEND after blocks without escapes", block + block + "xy" + bytesOf({0xC0}) + block, 100, 34, block + block + "xy"},
        {"exactly the room", block + "abcd" + bytesOf({0xC0}) + block, 20, 20, block + "abcd"},
        {"one byte more than the room", block + "abcde" + bytesOf({0xC0}) + block, 20, std::nullopt, ""},
        {"escaped beyond the room, short enough unescaped", block + "abc" + bytesOf({0xDB, 0xDC, 0xC0}) + block, 20,
         std::nullopt, ""},
        {"a FESC that ends the room, before the FEND", block + "abc" + bytesOf({0xDB, 0xC0}) + block, 20, 20,
         block + "abc" + bytesOf({0xDB})},
        {"a FESC one place past the room", block + "abcd" + bytesOf({0xDB, 0xC0}) + block, 20, std::nullopt, ""},
        {"no room", bytesOf({0xC0}), 0, 0, ""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = readWhole(c.bytes, c.room);
        EXPECT_FALSE(outcome.wroteBeyondRoom) << c.name;
        ASSERT_EQ(outcome.run.has_value(), c.escapedLength.has_value()) << c.name;
        if (!outcome.run) continue;
        EXPECT_EQ(outcome.run->escapedLength, *c.escapedLength) << c.name;
        EXPECT_EQ(outcome.frame, c.frame) << c.name;
    }
}

// Against the escapes undone over a run whose end is known, on many runs thick
// with the bytes that matter, of every length around the blocks and the room.
TEST(WholeKissRun, AgreesWithUnescapingAKnownRun) {
    std::mt19937 random(20261213);
    const std::string alphabet = bytesOf({0xC0, 0xDB, 0xDC, 0xDD, 0x09, 0x41});
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> weight(0, 9);
    std::uniform_int_distribution<std::size_t> length(0, 90);
    std::uniform_int_distribution<std::size_t> roomOf(0, 70);
    for (int trial = 0; trial < 20000; ++trial) {
        // Some runs are mostly plain, some mostly special bytes.
        const int plainShare = weight(random);
        std::string bytes(length(random), '\0');
        for (char& c : bytes) c = weight(random) < plainShare ? static_cast<char>(random() & 0x3F) : alphabet[pick(random)];
        const std::size_t room = roomOf(random);

        const std::size_t fend = bytes.find('\xC0');
        const bool fits = fend != std::string::npos && fend <= room;
        const Outcome outcome = readWhole(bytes, room);
        ASSERT_FALSE(outcome.wroteBeyondRoom) << "trial " << trial;
        ASSERT_EQ(outcome.run.has_value(), fits) << "trial " << trial;
        if (!fits) continue;
        std::string expected;
        unescapeKiss(std::string_view(bytes).substr(0, fend), expected);
        ASSERT_EQ(outcome.run->escapedLength, fend) << "trial " << trial;
        ASSERT_EQ(outcome.frame, expected) << "trial " << trial;
    }
}

}  // namespace
}  // namespace skarna
