#include "intake/KissRun.h"

#include <algorithm>
#include <cstring>

namespace skarna {
namespace {

constexpr char FESC_BYTE = static_cast<char>(FESC);
constexpr std::string_view UTC = "UTC";
constexpr std::size_t TIME_TEXT_LENGTH = 27;  // 24 characters and "UTC"
constexpr std::size_t BEFORE_UTC = TIME_TEXT_LENGTH - UTC.size();

// Hands the unescaped bytes of an escaped part to put(data, count). A FESC at
// the end of the part sets escapeWaiting; a waiting FESC is resolved by the
// part's first byte.
template <class Put>
void unescapeInto(std::string_view escaped, bool& escapeWaiting, Put&& put) {
    std::size_t i = 0;
    if (escapeWaiting && !escaped.empty()) {
        escapeWaiting = false;
        if (const auto byte = escapedByte(static_cast<std::uint8_t>(escaped[0]))) {
            put(&*byte, 1);
            i = 1;
        } else {
            // A FESC that escapes nothing stays, and the byte after it is read as usual.
            put(&FESC_BYTE, 1);
        }
    }
    // Most runs hold few escapes: the plain stretches between FESCs go out whole.
    while (i < escaped.size()) {
        const void* found = std::memchr(escaped.data() + i, FESC, escaped.size() - i);
        const std::size_t fesc =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - escaped.data()) : escaped.size();
        if (fesc > i) put(escaped.data() + i, fesc - i);
        if (fesc == escaped.size()) break;
        if (fesc + 1 == escaped.size()) {
            escapeWaiting = true;
            break;
        }
        if (const auto byte = escapedByte(static_cast<std::uint8_t>(escaped[fesc + 1]))) {
            put(&*byte, 1);
            i = fesc + 2;
            continue;
        }
        put(&FESC_BYTE, 1);
        i = fesc + 1;
    }
}

}  // namespace

void unescapeKiss(std::string_view run, std::string& frame) {
    frame.clear();
    frame.reserve(run.size());
    bool escapeWaiting = false;
    unescapeInto(run, escapeWaiting, [&frame](const char* bytes, std::size_t count) { frame.append(bytes, count); });
    if (escapeWaiting) frame += FESC_BYTE;
}

// Every unescaped byte passes here: the common case, bytes that fit into the
// kept buffer as it is, is kept short enough to be inlined.
inline void KissRun::put(const char* bytes, std::size_t count) {
    if (count <= keptCapacity_ - keptSize_) {
        std::memcpy(kept_.get() + keptSize_, bytes, count);
        keptSize_ += count;
        length_ += count;
        return;
    }
    putBeyondCapacity(bytes, count);
}

void KissRun::putBeyondCapacity(const char* bytes, std::size_t count) {
    if (keptSize_ < LONGEST_COUNTED_FRAME) {
        const std::size_t taken = std::min(count, LONGEST_COUNTED_FRAME - keptSize_);
        if (keptSize_ + taken > keptCapacity_) growKept(keptSize_ + taken);
        std::memcpy(kept_.get() + keptSize_, bytes, taken);
        keptSize_ += taken;
        length_ += taken;
        bytes += taken;
        count -= taken;
    }
    if (count == 0) return;
    if (static_cast<std::uint8_t>(kept_[0]) == TIME_FRAME_COMMAND) searchUtcBeyondKept({bytes, count});
    length_ += count;
}

void KissRun::append(std::string_view escaped) {
    unescapeInto(escaped, escapeWaiting_, [this](const char* bytes, std::size_t count) { put(bytes, count); });
}

void KissRun::end() {
    if (escapeWaiting_) {
        escapeWaiting_ = false;
        put(&FESC_BYTE, 1);
    }
}

void KissRun::clear() {
    keptSize_ = 0;
    length_ = 0;
    escapeWaiting_ = false;
    utcSearch_ = UtcSearch::NotStarted;
    utcTail_.clear();
    timeBeyondKept_.reset();
}

void KissRun::growKept(std::size_t needed) {
    constexpr std::size_t FIRST_CAPACITY = 512;
    const std::size_t capacity =
        std::min(std::max({2 * keptCapacity_, needed, FIRST_CAPACITY}), LONGEST_COUNTED_FRAME);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (keptSize_ > 0) std::memcpy(grown.get(), kept_.get(), keptSize_);
    kept_ = std::move(grown);
    keptCapacity_ = capacity;
}

void KissRun::searchUtcBeyondKept(std::string_view bytes) {
    if (utcSearch_ == UtcSearch::Done) return;
    if (utcSearch_ == UtcSearch::NotStarted) {
        const std::string_view frame = kept();
        const std::size_t at = frame.find(UTC);
        if (at != std::string_view::npos) {
            utcSearch_ = UtcSearch::Done;
            if (at >= BEFORE_UTC) timeBeyondKept_.emplace(frame.substr(at - BEFORE_UTC, TIME_TEXT_LENGTH));
            return;
        }
        utcTail_.assign(frame.substr(frame.size() - (TIME_TEXT_LENGTH - 1)));
        utcSearch_ = UtcSearch::Searching;
    }
    // Everything before these bytes has been searched, so a "UTC" found now
    // ends in them and has its 24 characters in the tail or in them.
    std::string seam = utcTail_;
    seam.append(bytes.substr(0, UTC.size() - 1));
    std::size_t at = seam.find(UTC);
    if (at != std::string::npos) {
        utcSearch_ = UtcSearch::Done;
        timeBeyondKept_.emplace(seam.substr(at - BEFORE_UTC, TIME_TEXT_LENGTH));
        return;
    }
    at = bytes.find(UTC);
    if (at != std::string_view::npos) {
        utcSearch_ = UtcSearch::Done;
        if (at >= BEFORE_UTC) {
            timeBeyondKept_.emplace(bytes.substr(at - BEFORE_UTC, TIME_TEXT_LENGTH));
        } else {
            std::string text = utcTail_.substr(utcTail_.size() - (BEFORE_UTC - at));
            text.append(bytes.substr(0, at + UTC.size()));
            timeBeyondKept_.emplace(std::move(text));
        }
        return;
    }
    if (bytes.size() >= utcTail_.size()) {
        utcTail_.assign(bytes.substr(bytes.size() - utcTail_.size()));
    } else {
        utcTail_.erase(0, bytes.size());
        utcTail_.append(bytes);
    }
}

std::optional<std::string> KissRun::textTime() const {
    if (overlong()) return timeBeyondKept_;
    return textTimeIn(kept());
}

std::optional<std::string> textTimeIn(std::string_view frame) {
    const std::size_t at = frame.find(UTC);
    if (at == std::string_view::npos || at < BEFORE_UTC) return std::nullopt;
    return std::string(frame.substr(at - BEFORE_UTC, TIME_TEXT_LENGTH));
}

}  // namespace skarna
