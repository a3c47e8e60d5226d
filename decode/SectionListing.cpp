#include "decode/SectionListing.h"

#include <bit>

#include "core/ObcChannels.h"

namespace skarna {
namespace {

// The data flag bits that announce a section.
constexpr unsigned sectionFlagBits() {
    unsigned bits = 0;
    for (const ObcSectionLayout& section : OBC_SECTIONS) bits |= 1u << section.flagBit;
    return bits;
}

}  // namespace

void ListingLines::add(const ListedBlock& block) {
    blocks_.push_back(block);
    lineCount_ += 3 + static_cast<std::size_t>(std::popcount(block.dataFlag & sectionFlagBits()));
}

std::vector<std::string> ListingLines::texts() const {
    std::vector<std::string> lines;
    lines.reserve(lineCount_);
    for (const ListedBlock& block : blocks_) {
        lines.emplace_back("-------");
        lines.push_back("MSG ID: " + std::to_string(block.messageId));
        lines.push_back("1st part Frame: " + std::to_string(block.framePart));
        // The cursor only numbers the lines: where the previous present section
        // started, moved past the sections whose length the block knows.
        std::uint16_t cursor = 0;
        for (const ObcSectionLayout& section : OBC_SECTIONS) {
            if ((block.dataFlag & (1u << section.flagBit)) == 0) continue;
            switch (section.line) {
            case ListingLine::Cursor: lines.push_back(std::to_string(cursor) + " | " + section.name); break;
            case ListingLine::OwnStart: lines.push_back(std::to_string(section.start) + " | " + section.name); break;
            case ListingLine::NameAlone: lines.emplace_back(section.name); break;
            }
            cursor = static_cast<std::uint16_t>(section.start);
            cursor = static_cast<std::uint16_t>(cursor + section.cursorAdvance);
        }
    }
    return lines;
}

}  // namespace skarna
