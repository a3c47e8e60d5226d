/*
 * Checks that LineSplitter cuts text into lines at each LF, dropping one CR right before it. The
 * result must be the same whether the text comes whole or in small pieces, and whether it is fed
 * from its start or from its end. splitForward and splitBackward drive a splitter through push
 * then finish, or pushBackward then finishBackward, and collect each line it hands over into a
 * Split for comparison with the expected lines. A last test checks that LineCounter counts those
 * same lines across piece boundaries and starts again from zero after finish.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "intake/LineSplitter.h"

namespace skarna {
namespace {

struct Split {
    std::vector<std::string> lines;  // in text order
    // Takes what finish or finishBackward returns; every case here expects false, including text
    // without a final line end, whose rest comes out as an ordinary line.
    bool unendedTextLeft = false;
};

// The text in pieces of `pieceSize` bytes (0: one piece), from its start.
Split splitForward(std::string_view text, std::size_t pieceSize, std::size_t longestKeptLine = 1000) {
    LineSplitter splitter(longestKeptLine);
    Split split;
    const auto take = [&split](std::string_view line) { split.lines.emplace_back(line); };
    // With pieceSize 0 the step is one past the text's size, so substr takes the whole text in the
    // loop's only pass; for "abc" the step is 4 and the single piece is "abc". Empty text runs no
    // pass, and only finish is called.
    const std::size_t step = pieceSize == 0 ? text.size() + 1 : pieceSize;
    // substr shortens the last piece, so "a\r\nbc" in pieces of 2 arrives as "a\r", "\nb" and "c",
    // with the CR and its LF in different pieces.
    for (std::size_t at = 0; at < text.size(); at += step) splitter.push(text.substr(at, step), take);
    split.unendedTextLeft = splitter.finish(take);
    return split;
}

// The same pieces from the end of the text; the lines come last first and are
// put back into text order here.
Split splitBackward(std::string_view text, std::size_t pieceSize, std::size_t longestKeptLine = 1000) {
    LineSplitter splitter(longestKeptLine);
    Split split;
    // Lines arrive last first, so inserting each at the front leaves the vector in text order.
    const auto take = [&split](std::string_view line) { split.lines.emplace(split.lines.begin(), line); };
    const std::size_t step = pieceSize == 0 ? text.size() + 1 : pieceSize;
    std::vector<std::string_view> pieces;
    // The cuts sit at the same offsets as in splitForward, measured from the start, so both
    // directions see the same boundaries.
    for (std::size_t at = 0; at < text.size(); at += step) pieces.push_back(text.substr(at, step));
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) splitter.pushBackward(*piece, take);
    split.unendedTextLeft = splitter.finishBackward(take);
    return split;
}

TEST(LineSplitter, LinesEndAtLfWithOrWithoutCrInBothDirections) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
        bool unendedTextLeft;
    };
    // Only a CR directly before an LF belongs to a line end; "a\r\r\n" keeps its first CR and
    // gives "a\r".
    const Case cases[] = {
        {"two lines ended by CR LF", "a\r\nbc\r\n", {"a", "bc"}, false},
        {"two lines ended by LF", "a\nbc\n", {"a", "bc"}, false},
        {"text after the last line end is a line", "a\r\nbc", {"a", "bc"}, false},
        {"no line end at all", "abc", {"abc"}, false},
        {"LF and CR LF mixed", "a\nb\r\nc\n", {"a", "b", "c"}, false},
        {"CR alone is a character", "a\rb\r\n", {"a\rb"}, false},
        {"a CR at the end is a character", "a\r", {"a\r"}, false},
        {"a CR before CR LF stays in the line", "a\r\r\n", {"a\r"}, false},
        {"an LF at the start ends an empty line", "\n\r\n", {"", ""}, false},
        {"empty lines", "\r\n\r\n", {"", ""}, false},
        {"LF CR LF", "a\n\r\nb\r\n", {"a", "", "b"}, false},
        {"empty text", "", {}, false},
    };
    for (const Case& c : cases) {
        // 0 means one piece, 1 cuts every CR from its LF, and 2 cuts only some of them apart.
        for (const std::size_t pieceSize : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(pieceSize));
            const Split forward = splitForward(c.text, pieceSize);
            EXPECT_EQ(forward.lines, c.lines);
            EXPECT_EQ(forward.unendedTextLeft, c.unendedTextLeft);
            const Split backward = splitBackward(c.text, pieceSize);
            EXPECT_EQ(backward.lines, c.lines);
            EXPECT_EQ(backward.unendedTextLeft, c.unendedTextLeft);
        }
    }
}

// With longestKeptLine 4 a longer line is cut to its first four bytes, "abcdefgh" to "abcd", even
// backward, where the line's last bytes arrive first.
TEST(LineSplitter, LongLinesKeepTheirFirstBytes) {
    const std::string text = "abcdefgh\r\nxy\r\nABCDEFGHIJ\r\n";
    for (const std::size_t pieceSize : {0, 1, 3}) {
        SCOPED_TRACE("pieces of " + std::to_string(pieceSize));
        const std::vector<std::string> kept = {"abcd", "xy", "ABCD"};
        EXPECT_EQ(splitForward(text, pieceSize, 4).lines, kept);
        EXPECT_EQ(splitBackward(text, pieceSize, 4).lines, kept);
    }
}

TEST(LineCounter, CountsTheLinesASplitterHandsOver) {
    LineCounter counter;
    // The CR ending this piece and the LF starting the next make one line end, so "a" counts once
    // and the CR adds no line of its own.
    counter.push("a\r");
    counter.push("\nb\n\r\n\r");
    counter.push("\nunended");
    EXPECT_EQ(counter.finish(), 5);  // a, b, two empty lines and the unended text
    EXPECT_EQ(counter.finish(), 0);  // ready for the next text
}

}  // namespace
}  // namespace skarna
