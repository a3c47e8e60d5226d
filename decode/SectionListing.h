#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace skarna {

// What the listing keeps of one decoded OBC block: the numbers its lines show.
struct ListedBlock {
    std::uint32_t messageId = 0;
    std::uint8_t framePart = 0;
    std::uint16_t dataFlag = 0;
    bool operator==(const ListedBlock&) const = default;
};

// The lines of the section listing: for each block a line of dashes, its
// message ID, its frame part and a line per section its data flag announces.
// Only the blocks' numbers are kept; the lines are written out when read.
class ListingLines {
public:
    void add(const ListedBlock& block);
    void clear() {
        blocks_.clear();
        lineCount_ = 0;
    }
    // The number of lines.
    std::size_t size() const { return lineCount_; }
    bool empty() const { return lineCount_ == 0; }
    // Every line, in order.
    std::vector<std::string> texts() const;

    friend bool operator==(const ListingLines& a, const ListingLines& b) { return a.blocks_ == b.blocks_; }
    friend bool operator==(const ListingLines& a, const std::vector<std::string>& b) { return a.texts() == b; }

private:
    std::vector<ListedBlock> blocks_;
    std::size_t lineCount_ = 0;
};

// The description of the sections of each decoded OBC block, shown by List2.
// Lines are only ever added at the end; only the KISS load command empties it.
struct SectionListing {
    ListingLines lines;
};

}  // namespace skarna
