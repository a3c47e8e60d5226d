#include "viewer/SortedList.h"

#include <algorithm>
#include <iterator>

namespace skarna {
namespace {

unsigned char foldCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);  // Latin-1 capitals
    return c;
}

}  // namespace

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return foldCase(static_cast<unsigned char>(x)) < foldCase(static_cast<unsigned char>(y));
    });
}

void SortedList::add(std::string entry) {
    const auto place = std::upper_bound(entries_.begin(), entries_.end(), entry, lessIgnoringCase);
    entries_.insert(place, std::move(entry));
}

void SortedList::addAll(std::vector<std::string> entries) {
    std::stable_sort(entries.begin(), entries.end(), lessIgnoringCase);
    const auto middle = static_cast<std::ptrdiff_t>(entries_.size());
    entries_.insert(entries_.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    std::inplace_merge(entries_.begin(), entries_.begin() + middle, entries_.end(), lessIgnoringCase);
}

}  // namespace skarna
