/*
 * Checks that lookUpWrittenPath maps a path written in UTF-8 back to the name on disk, when the
 * disk holds names that are not UTF-8. A temporary folder is filled with Latin-1 names, one UTF-8
 * name and pairs that display alike. Each case writes a path and passes shownAsUtf8 as the way
 * names are displayed. The case then expects one of four outcomes: the file found, the name taken
 * as written, several alike, or nothing found.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/FileNameLookup.h"
#include "core/Utf8Text.h"
#include "support/TempFolder.h"

namespace skarna {

// gtest finds this through the skarna namespace, so a failed EXPECT_EQ prints the outcome's name.
// NAMES is indexed by the enum's integer value, so it must list the values in their declared order
// from zero.
void PrintTo(FileNameLookup::Outcome outcome, std::ostream* out) {
    constexpr const char* NAMES[] = {"AsWritten", "Found", "NotFound", "SeveralAlike"};
    *out << NAMES[static_cast<int>(outcome)];
}

namespace {

using Outcome = FileNameLookup::Outcome;

// A toolkit that reads names as UTF-8 and shows each byte outside it as U+FFFD.
std::string shownAsUtf8(std::string_view name) {
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        if (static_cast<unsigned char>(name[at]) < 0x80) {
            shown += name[at++];
        } else if (const auto sequence = utf8SequenceAt(name, at)) {
            shown += name.substr(at, sequence->length);
            at += sequence->length;
        } else {
            shown += "\xEF\xBF\xBD";
            ++at;
        }
    }
    return shown;
}

TEST(FileNameLookup, ANameTheToolkitCouldNotReadIsFoundInItsFolder) {
    test::TempFolder folder;
    for (const char* name : {"p\xE4ss.kss", "p\xC3\xA4ss.csv", "r\xE4w\xF6.kss", "r\xF6w\xE4.kss", "mark\xE4.kss",
                             "mark\xEF\xBF\xBD.kss"})
        folder.put(name, "");
    // A Latin-1 folder holding a Latin-1 file, so each part of the path has to be looked up.
    ASSERT_EQ(::mkdir(folder.at("m\xE4rz").c_str(), 0700), 0);
    folder.put("m\xE4rz/p\xE4ss.kss", "");

    struct Case {
        const char* name;
        std::string written;  // below the folder, in UTF-8
        Outcome outcome;
        std::vector<std::string> files;  // below the folder: the path, or the names alike
    };
    const Case cases[] = {
        {"a Latin-1 name as the toolkit shows it", "p\uFFFDss.kss", Outcome::Found, {"p\xE4ss.kss"}},
        {"a Latin-1 name typed as it reads", "p\u00E4ss.kss", Outcome::Found, {"p\xE4ss.kss"}},
        {"a UTF-8 name is taken as written", "p\u00E4ss.csv", Outcome::AsWritten, {"p\xC3\xA4ss.csv"}},
        {"a Latin-1 folder and a Latin-1 file", "m\uFFFDrz/p\uFFFDss.kss", Outcome::Found, {"m\xE4rz/p\xE4ss.kss"}},
        {"two names shown alike", "r\uFFFDw\uFFFD.kss", Outcome::SeveralAlike, {"r\xE4w\xF6.kss", "r\xF6w\xE4.kss"}},
        {"one of them typed as it reads", "r\u00E4w\u00F6.kss", Outcome::Found, {"r\xE4w\xF6.kss"}},
        {"a name that holds U+FFFD itself, shown as a Latin-1 one", "mark\uFFFD.kss", Outcome::SeveralAlike,
         {"mark\xE4.kss", "mark\xEF\xBF\xBD.kss"}},
        {"a UTF-8 name is never shown with U+FFFD", "p\uFFFDss.csv", Outcome::NotFound, {"p\xEF\xBF\xBDss.csv"}},
        {"no such folder", "none/p\uFFFDss.kss", Outcome::NotFound, {"none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileNameLookup lookup = lookUpWrittenPath(folder.path() + "/" + c.written, shownAsUtf8);
        EXPECT_EQ(lookup.outcome, c.outcome);
        // For several alike, path is the folder and alike lists the candidates. They are sorted,
        // so the check does not depend on the order the lookup gives them.
        if (c.outcome == Outcome::SeveralAlike) {
            EXPECT_EQ(lookup.path, folder.path());
            std::sort(lookup.alike.begin(), lookup.alike.end());
            EXPECT_EQ(lookup.alike, c.files);
        } else {
            EXPECT_EQ(lookup.path, folder.at(c.files.front()));
        }
    }
}

}  // namespace
}  // namespace skarna
