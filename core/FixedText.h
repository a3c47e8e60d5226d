#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace skarna {

// A single-byte text of at most N characters held in place, so that a record
// carrying it is plain bytes: the tables of the store are allocated without
// constructing anything, and all zero bytes are the empty text.
template <std::size_t N>
class FixedText {
    static_assert(N <= 255, "the length is kept in one byte");

public:
    static constexpr std::size_t capacity = N;

    FixedText() = default;
    FixedText(std::string_view text) { assign(text); }
    FixedText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    // The readers never give more than N characters; anything beyond is left out.
    void assign(std::string_view text) {
        length_ = static_cast<std::uint8_t>(text.size() < N ? text.size() : N);
        if (length_ > 0) std::memcpy(bytes_, text.data(), length_);
    }
    void clear() { length_ = 0; }
    // The text written in place: `write` is given room for N characters and
    // returns the end of what it wrote, so that nothing is copied twice.
    template <typename Write>
    void assignWritten(Write&& write) {
        const char* end = write(static_cast<char*>(bytes_));
        length_ = static_cast<std::uint8_t>(end - bytes_);
    }

    std::string_view view() const { return {bytes_, length_}; }
    operator std::string_view() const { return view(); }
    std::string text() const { return std::string(view()); }
    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }

    friend bool operator==(const FixedText& a, const FixedText& b) { return a.view() == b.view(); }
    friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }
    friend auto operator<=>(const FixedText& a, const FixedText& b) { return a.view() <=> b.view(); }
    template <typename Stream>
        requires requires(Stream& out, std::string_view text) { out << text; }
    friend Stream& operator<<(Stream& out, const FixedText& text) {
        out << text.view();
        return out;
    }

private:
    std::uint8_t length_ = 0;
    char bytes_[N];
};

// A frame's time as a reader gives it: a SatNOGS line's first 19 characters,
// a KISS text time frame's 27, a numeric time frame's 27 for years of four
// digits and up to 32 for the largest 64-bit count of milliseconds.
using TimeText = FixedText<32>;

}  // namespace skarna
