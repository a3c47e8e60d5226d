#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/SortedList.h"

namespace skarna {
namespace {

// Files of a batch are read in the order of their names without regard to
// case. UTF-8 names were once ordered by their bytes with Latin-1's capitals
// folded: "Äb" came before "äa", "€x" before "Äb" and "Ωx".
TEST(SortedList, NamesAreOrderedByTheirCharactersWithoutRegardToCase) {
    SortedList list;
    list.addAll({"\xE2\x82\xACx.kss",  // "€x"
                 "\xC3\x84" "b.kss",   // "Äb"
                 "\xE4" "c.kss",       // "äc", a Latin-1 name
                 "\xC3\xA4" "a.kss",   // "äa"
                 "Ab.kss", "b.kss", "aa.kss",
                 "\xCE\xA9x.kss",      // "Ωx"
                 "\xCF\x89" "a.kss"}); // "ωa"
    const std::vector<std::string> expected = {
        "aa.kss", "Ab.kss", "b.kss", "\xC3\xA4" "a.kss", "\xC3\x84" "b.kss", "\xE4" "c.kss",
        "\xCF\x89" "a.kss", "\xCE\xA9x.kss", "\xE2\x82\xACx.kss"};
    EXPECT_EQ(list.entries(), expected);
    // One by one gives the same order; names equal but for case keep their order.
    SortedList oneByOne;
    for (const std::string& name : expected) oneByOne.add(name);
    EXPECT_EQ(oneByOne.entries(), expected);
    oneByOne.add("AA.kss");
    EXPECT_EQ(oneByOne[0], "aa.kss");
    EXPECT_EQ(oneByOne[1], "AA.kss");
    EXPECT_TRUE(lessIgnoringCase("ab", "abc"));
    EXPECT_FALSE(lessIgnoringCase("abc", "AB"));
}

}  // namespace
}  // namespace skarna
