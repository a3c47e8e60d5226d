#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace skarna {

inline constexpr int NO_BYTE = -1;  // the "byte before" the first byte of a text

// Where a line of a CSV export ends; the one place that says so. A line ends at
// LF, with or without a CR just before it (exports written on Windows and on
// Linux alike), and the text after the last line end, when it is not empty, is
// a line of its own: an export without a final line end keeps its last line. A
// CR anywhere else is an ordinary character.
struct LineEndRule {
    // Whether an LF ends a line, given the byte before it (NO_BYTE at the start of the text).
    static constexpr bool lfEndsLine(int) { return true; }
    // How many of the bytes just before an LF that ends a line belong to the line end.
    static constexpr std::size_t bytesBeforeLf(int before) { return before == '\r' ? 1 : 0; }
    // Whether the text after the last line end, when it is not empty, is a line of its own.
    static constexpr bool READS_UNENDED_TEXT = true;
};

// Cuts a text that arrives in pieces into lines by LineEndRule, either from its
// start (push, finish) or from its end (pushBackward, finishBackward); one
// splitter does one direction at a time. Each line is handed over without its
// line end as soon as it is complete; a line that runs past longestKeptLine
// bytes is handed over as its first longestKeptLine bytes, so that a text
// without line ends cannot fill memory. With longestKeptLine 0 the lines are
// only counted (each is handed over empty).
class LineSplitter {
public:
    using TakeLine = std::function<void(std::string_view line)>;

    explicit LineSplitter(std::size_t longestKeptLine) : longestKeptLine_(longestKeptLine) {}

    // The bytes follow everything pushed so far; complete lines go out in text order.
    void push(std::string_view bytes, const TakeLine& take);
    // The text has ended. True when text after the last line end was left
    // unread. The splitter is then ready for another text.
    bool finish(const TakeLine& take);

    // The bytes lie just before everything pushed so far; complete lines go out
    // from the last to the first.
    void pushBackward(std::string_view bytes, const TakeLine& take);
    // The start of the text has been reached: hands over its first line. True
    // when text after the last line end was left unread.
    bool finishBackward(const TakeLine& take);

    // Memory held for the line being assembled.
    std::size_t heldBytes() const { return pending_.capacity() + reversed_.capacity() + line_.capacity(); }

private:
    void keepForward(std::string_view part);
    void takeForwardLine(std::string_view rest, std::size_t endLength, const TakeLine& take);
    void keepBackward(std::string_view part);
    void completeBackwardLine(std::string_view start, const TakeLine& take);
    void handOver(std::string_view text, std::size_t length, const TakeLine& take);

    std::size_t longestKeptLine_;

    // Forward: the line so far (its first longestKeptLine bytes) and its whole length.
    std::string pending_;
    std::size_t pendingLength_ = 0;
    int previousByte_ = NO_BYTE;

    // Backward: the text after the earliest line end found so far, kept
    // reversed so that earlier bytes are added at the back; only its first
    // longestKeptLine bytes (the last ones of reversed_) count.
    std::string reversed_;
    std::size_t heldLength_ = 0;
    bool lineEndSeen_ = false;  // before the first line end found, the held text is the unended end of the text
    bool lfWaiting_ = false;    // an LF stands just before the held text; the byte before it is not known yet
    bool unendedTextLeft_ = false;
    std::string line_;          // a backward line put together from pieces
};

// Counts the lines of a text given in pieces from its start, as a LineSplitter
// hands them over, without keeping any of them.
class LineCounter {
public:
    void push(std::string_view bytes);
    long long finish();

private:
    LineSplitter lines_{0};
    long long count_ = 0;
};

}  // namespace skarna
