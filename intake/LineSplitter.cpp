#include "intake/LineSplitter.h"

#include <algorithm>
#include <cstring>

namespace skarna {
namespace {

int byteValue(char c) { return static_cast<unsigned char>(c); }

}  // namespace

void LineSplitter::push(std::string_view bytes, const TakeLine& take) {
    std::size_t lineStart = 0;
    std::size_t searchFrom = 0;
    while (searchFrom < bytes.size()) {
        const void* found = std::memchr(bytes.data() + searchFrom, '\n', bytes.size() - searchFrom);
        if (!found) break;
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
        const int before = lf > 0 ? byteValue(bytes[lf - 1]) : previousByte_;
        searchFrom = lf + 1;
        if (!LineEndRule::lfEndsLine(before)) continue;
        takeForwardLine(bytes.substr(lineStart, lf - lineStart), LineEndRule::bytesBeforeLf(before), take);
        lineStart = lf + 1;
    }
    keepForward(bytes.substr(lineStart));
    if (!bytes.empty()) previousByte_ = byteValue(bytes.back());
}

void LineSplitter::keepForward(std::string_view part) {
    const std::size_t room = longestKeptLine_ - std::min(longestKeptLine_, pending_.size());
    pending_.append(part.substr(0, room));
    pendingLength_ += part.size();
}

void LineSplitter::takeForwardLine(std::string_view rest, std::size_t endLength, const TakeLine& take) {
    if (pendingLength_ == 0) {
        // The whole line lies in this piece: no copy.
        take(rest.substr(0, std::min(rest.size() - endLength, longestKeptLine_)));
        return;
    }
    keepForward(rest);
    // The CR of the line end may have come at the end of the previous piece.
    const std::size_t lineLength = pendingLength_ - endLength;
    if (pending_.size() > lineLength) pending_.resize(lineLength);
    take(pending_);
    pending_.clear();
    pendingLength_ = 0;
}

bool LineSplitter::finish(const TakeLine& take) {
    const bool unended = pendingLength_ > 0;
    if (unended && LineEndRule::READS_UNENDED_TEXT) take(pending_);
    pending_.clear();
    pendingLength_ = 0;
    previousByte_ = NO_BYTE;
    return unended && !LineEndRule::READS_UNENDED_TEXT;
}

void LineSplitter::pushBackward(std::string_view bytes, const TakeLine& take) {
    std::size_t segmentEnd = bytes.size();  // bytes from here on belong to the held text
    if (lfWaiting_ && !bytes.empty()) {
        lfWaiting_ = false;
        const int before = byteValue(bytes.back());
        if (LineEndRule::lfEndsLine(before)) {
            completeBackwardLine({}, take);
            segmentEnd -= LineEndRule::bytesBeforeLf(before);
        } else {
            keepBackward("\n");
        }
    }
    std::size_t searchEnd = segmentEnd;
    while (searchEnd > 0) {
        const void* found = ::memrchr(bytes.data(), '\n', searchEnd);
        if (!found) break;
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
        if (lf == 0) {
            // Whether this LF ends a line depends on the byte before it, which
            // the next piece brings.
            keepBackward(bytes.substr(1, segmentEnd - 1));
            lfWaiting_ = true;
            return;
        }
        const int before = byteValue(bytes[lf - 1]);
        searchEnd = lf;
        if (!LineEndRule::lfEndsLine(before)) continue;
        completeBackwardLine(bytes.substr(lf + 1, segmentEnd - lf - 1), take);
        segmentEnd = searchEnd = lf - LineEndRule::bytesBeforeLf(before);
    }
    keepBackward(bytes.substr(0, segmentEnd));
}

void LineSplitter::keepBackward(std::string_view part) {
    heldLength_ += part.size();
    if (longestKeptLine_ == 0 || part.empty()) return;
    if (part.size() >= longestKeptLine_) {
        // The earliest bytes of a line are the ones kept: this part alone fills them.
        reversed_.assign(part.rend() - static_cast<std::ptrdiff_t>(longestKeptLine_), part.rend());
        return;
    }
    reversed_.append(part.rbegin(), part.rend());
    // Later bytes of the line fall out in batches, so each byte is moved once at most.
    if (reversed_.size() > 2 * longestKeptLine_) reversed_.erase(0, reversed_.size() - longestKeptLine_);
}

void LineSplitter::completeBackwardLine(std::string_view start, const TakeLine& take) {
    const std::size_t length = heldLength_ + start.size();
    if (heldLength_ == 0) {
        // The whole line lies in this piece: no copy.
        handOver(start.substr(0, std::min(start.size(), longestKeptLine_)), length, take);
    } else {
        keepBackward(start);
        const std::size_t kept = std::min(reversed_.size(), longestKeptLine_);
        line_.assign(reversed_.rbegin(), reversed_.rbegin() + static_cast<std::ptrdiff_t>(kept));
        handOver(line_, length, take);
    }
    reversed_.clear();
    heldLength_ = 0;
}

void LineSplitter::handOver(std::string_view text, std::size_t length, const TakeLine& take) {
    if (lineEndSeen_) {
        take(text);
        return;
    }
    // The first text completed backward is the one after the last line end.
    lineEndSeen_ = true;
    if (length == 0) return;
    if (LineEndRule::READS_UNENDED_TEXT) {
        take(text);
    } else {
        unendedTextLeft_ = true;
    }
}

bool LineSplitter::finishBackward(const TakeLine& take) {
    if (lfWaiting_) {
        lfWaiting_ = false;
        if (LineEndRule::lfEndsLine(NO_BYTE)) {
            completeBackwardLine({}, take);
        } else {
            keepBackward("\n");
        }
    }
    // What is held now runs from the start of the text: its first line, or,
    // when no line end was found, the whole text, which has none.
    completeBackwardLine({}, take);
    const bool unended = unendedTextLeft_;
    reversed_.clear();
    heldLength_ = 0;
    lineEndSeen_ = false;
    unendedTextLeft_ = false;
    return unended;
}

void LineCounter::push(std::string_view bytes) {
    lines_.push(bytes, [this](std::string_view) { ++count_; });
}

long long LineCounter::finish() {
    lines_.finish([this](std::string_view) { ++count_; });
    const long long count = count_;
    count_ = 0;
    return count;
}

}  // namespace skarna
