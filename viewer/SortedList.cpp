#include "viewer/SortedList.h"

#include <algorithm>
#include <iterator>
#include <locale.h>
#include <string_view>
#include <wctype.h>

#include "core/Utf8Text.h"

namespace skarna {
namespace {

// The next character of a text from `at` on: a UTF-8 sequence is one
// character, any other byte the Latin-1 character of its value.
char32_t nextCharacter(std::string_view text, std::size_t& at) {
    if (const auto sequence = utf8SequenceAt(text, at)) {
        at += sequence->length;
        return sequence->character;
    }
    return static_cast<unsigned char>(text[at++]);
}

// The small letter of a capital, as Unicode pairs them (the C library's
// C.UTF-8 locale); where that locale is missing, of ASCII and Latin-1 capitals.
char32_t foldCase(char32_t c) {
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (unicode) return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), unicode));
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    return c;
}

}  // namespace

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    std::size_t atA = 0;
    std::size_t atB = 0;
    while (atA < a.size() && atB < b.size()) {
        const auto byteA = static_cast<unsigned char>(a[atA]);
        const auto byteB = static_cast<unsigned char>(b[atB]);
        // ASCII, all of a chart's source lines, is folded here: a chart of
        // 10 000 records sorts them with some hundred thousand comparisons.
        if ((byteA | byteB) < 0x80) {
            const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
            if (fold(byteA) != fold(byteB)) return fold(byteA) < fold(byteB);
            ++atA;
            ++atB;
            continue;
        }
        const char32_t x = foldCase(nextCharacter(a, atA));
        const char32_t y = foldCase(nextCharacter(b, atB));
        if (x != y) return x < y;
    }
    return atA == a.size() && atB < b.size();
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
