#pragma once

#include <string>
#include <vector>

namespace skarna {

// Ascending order of texts by their characters without regard to case: a
// file name's UTF-8 characters (any letter Unicode gives a small form), every
// other byte as its Latin-1 character; texts that differ only in case keep the
// order of their insertion.
bool lessIgnoringCase(const std::string& a, const std::string& b);

// A sorted list box (List1, List3): every entry is inserted at its place.
class SortedList {
public:
    void clear() { entries_.clear(); }
    void add(std::string entry);
    // Adds many entries at once; the result equals adding them one by one.
    void addAll(std::vector<std::string> entries);
    const std::vector<std::string>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::string& operator[](std::size_t index) const { return entries_[index]; }

private:
    std::vector<std::string> entries_;
};

}  // namespace skarna
