#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <memory>
#include <string_view>

namespace skarna {

inline constexpr std::uint8_t FEND = 0xC0;
inline constexpr std::uint8_t FESC = 0xDB;
inline constexpr std::uint8_t TFEND = 0xDC;
inline constexpr std::uint8_t TFESC = 0xDD;
inline constexpr std::uint8_t TIME_FRAME_COMMAND = 9;
// The byte that FESC followed by `next` stands for: FEND for TFEND, FESC for
// TFESC. None when the FESC escapes nothing: it then stays as it is, and
// `next` is read as usual.
inline std::optional<char> escapedByte(std::uint8_t next) {
    if (next == TFEND) return static_cast<char>(FEND);
    if (next == TFESC) return static_cast<char>(FESC);
    return std::nullopt;
}
// The longest frame that frameLength can count.
inline constexpr std::size_t LONGEST_COUNTED_FRAME = 32767;

// The run of a KISS capture that the next FEND will end, put together from
// parts of any size: escapes are undone as the bytes arrive, also when a FESC
// and the byte after it come in different parts. The run keeps its first
// LONGEST_COUNTED_FRAME unescaped bytes, all that a frame needs; of a longer
// run only the length is counted on (and, when it may be a text time frame,
// the search for its first "UTC"), so that a capture without FEND cannot fill
// memory.
class KissRun {
public:
    // The next escaped bytes of the run. A FESC at their end waits for the first byte of the next part.
    void append(std::string_view escaped);
    // The FEND has come: a FESC still waiting escapes nothing and stays in the frame.
    void end();
    void clear();

    // No byte has arrived since the last clear.
    bool empty() const { return length_ == 0 && !escapeWaiting_; }
    // The unescaped length, counted in full.
    std::uint64_t length() const { return length_; }
    bool overlong() const { return length_ > LONGEST_COUNTED_FRAME; }
    // The first unescaped bytes, LONGEST_COUNTED_FRAME at most: the whole frame unless it is overlong.
    std::string_view kept() const { return {kept_.get(), keptSize_}; }
    // For a run whose command byte is 9, read as text: the 27 characters that
    // end with its first "UTC", when 24 characters stand before it.
    std::optional<std::string> textTime() const;

    // Memory held for the run.
    std::size_t heldBytes() const { return keptCapacity_ + utcTail_.capacity(); }

private:
    void put(const char* bytes, std::size_t count);
    void putBeyondCapacity(const char* bytes, std::size_t count);
    void growKept(std::size_t needed);
    void searchUtcBeyondKept(std::string_view bytes);

    // Grown by hand, so that it never takes more than a counted frame.
    std::unique_ptr<char[]> kept_;
    std::size_t keptSize_ = 0;
    std::size_t keptCapacity_ = 0;
    std::uint64_t length_ = 0;
    bool escapeWaiting_ = false;

    enum class UtcSearch { NotStarted, Searching, Done };
    UtcSearch utcSearch_ = UtcSearch::NotStarted;
    std::string utcTail_;  // the last bytes seen while searching, enough to hold a time text that a "UTC" ends
    std::optional<std::string> timeBeyondKept_;
};

// For a run whose command byte is 9, read as text: the 27 characters of the
// frame that end with its first "UTC", when 24 characters stand before it.
std::optional<std::string> textTimeIn(std::string_view frame);

// Undoes the KISS escapes of one whole run in a single left-to-right pass:
// FESC TFEND gives FEND, FESC TFESC gives FESC; any other FESC stays as it is.
void unescapeKiss(std::string_view run, std::string& frame);

}  // namespace skarna
