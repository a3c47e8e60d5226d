/*
 * Tests localFilesOfUriList, which turns a URI list such as a drag-and-drop payload into local
 * file paths. Each case gives the list text and either the expected paths or nullopt where the
 * whole list is refused. A path is expected as raw bytes after percent decoding. A list is refused
 * for another scheme, another host, a relative name, a decoded zero byte, or no file line at all.
 * A single such line refuses the whole list, even among good ones.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/UriList.h"

namespace skarna {
namespace {

using Files = std::vector<std::string>;

// Each percent escape decodes to one byte with no character-set conversion, so Latin-1 and UTF-8
// names come out as their own bytes. A "%" not followed by two hex digits is kept as it is.
TEST(UriList, DraggedFilesComeAsTheFileSystemsBytes) {
    struct Case {
        const char* name;
        std::string list;
        std::optional<Files> files;
    };
    const Case cases[] = {
        {"a Latin-1 name's byte", "file:///tmp/p%E4ss.kss\r\n", Files{"/tmp/p\xE4ss.kss"}},
        {"a UTF-8 name's bytes", "file:///tmp/p%C3%A4ss.kss\r\n", Files{"/tmp/p\xC3\xA4ss.kss"}},
        {"bytes a sender left unescaped", "file:///tmp/p\xE4ss.kss", Files{"/tmp/p\xE4ss.kss"}},
        {"hex digits in either case", "file:///tmp/%e4%C3%a4", Files{"/tmp/\xE4\xC3\xA4"}},
        {"blank, hash, question mark written escaped", "file:///tmp/a%20b%23c%3F.kss",
         Files{"/tmp/a b#c?.kss"}},
        {"a percent sign without two hex digits stays", "file:///tmp/100%.kss\nfile:///tmp/%4x",
         Files{"/tmp/100%.kss", "/tmp/%4x"}},
        {"several lines, LF or CRLF, comments and blank lines left out",
         "# dragged from the recorder\r\nfile:///a.kss\r\n\r\nfile:///b.csv\nfile:///c.kss", Files{"/a.kss", "/b.csv", "/c.kss"}},
        {"this computer named localhost, scheme in capitals", "FILE://LocalHost/a.kss", Files{"/a.kss"}},
        {"a file URI without host part", "file:/a.kss", Files{"/a.kss"}},
        {"a fragment is no part of the path", "file:///a.kss#frame", Files{"/a.kss"}},
        {"a web address", "https://example.org/a.kss", std::nullopt},
        {"a file of another host", "file://recorder/a.kss", std::nullopt},
        {"one web address among files", "file:///a.kss\r\nhttps://example.org/b.kss", std::nullopt},
        {"a relative name", "file:a.kss", std::nullopt},
        {"a zero byte", "file:///tmp/a%00.kss", std::nullopt},
        {"comments only", "# nothing\r\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // std::optional compares equal only when both are empty, or both hold the same paths in
        // the same order.
        EXPECT_EQ(localFilesOfUriList(c.list), c.files);
    }
}

}  // namespace
}  // namespace skarna
