#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace skarna {

// Lines of text kept one after another in one string, so that adding a line
// costs no allocation of its own: an OBC block adds a dozen.
class ListingLines {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const ListingLines* lines, std::size_t index) : lines_(lines), index_(index) {}
        std::string_view operator*() const { return (*lines_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const ListingLines* lines_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;

    void push_back(std::string_view line) {
        text_.append(line);
        ends_.push_back(text_.size());
    }
    // Adds several lines at once: they stand one after another in `text`, line k
    // ending at ends[k] (counted from the start of `text`).
    void append(std::string_view text, std::span<const std::uint16_t> ends) {
        const std::size_t start = text_.size();
        text_.append(text);
        for (const std::uint16_t end : ends) ends_.push_back(start + end);
    }
    void clear() {
        text_.clear();
        ends_.clear();
    }
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t index) const {
        const std::size_t start = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(text_).substr(start, ends_[index] - start);
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, ends_.size()}; }

    friend bool operator==(const ListingLines& a, const ListingLines& b) {
        return a.ends_ == b.ends_ && a.text_ == b.text_;
    }
    friend bool operator==(const ListingLines& a, const std::vector<std::string>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < b.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

private:
    std::string text_;
    std::vector<std::size_t> ends_;  // where each line ends in text_
};

// The description of the sections of each decoded OBC block, shown by List2.
// Lines are only ever added at the end; only the KISS load command empties it.
struct SectionListing {
    ListingLines lines;
};

}  // namespace skarna
