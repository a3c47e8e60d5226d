#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "export/ExportFile.h"
#include "export/TextEncoding.h"
#include "support/FileContents.h"
#include "support/LateFifoReader.h"
#include "support/TempFolder.h"

namespace skarna {
namespace {

using test::readWhole;

namespace fs = std::filesystem;

bool writeWhole(const std::string& path, const std::string& text, std::string* reason = nullptr,
                TextEncoding encoding = TextEncoding::Latin1) {
    ReplacingFile file(path, encoding);
    file.write(text);
    const bool written = file.commit();
    if (reason) *reason = file.failureReason();
    return written;
}

struct OutputFiles : ::testing::Test {
    test::TempFolder folder{"skarna-output"};
};

TEST_F(OutputFiles, ALinkIsWrittenThroughAndStaysALink) {
    fs::create_directory(folder.at("real"));
    const std::string target = folder.put("real/pass.csv", "earlier");
    struct Case {
        const char* name;
        std::string link;
        std::string pointsTo;
    };
    const Case cases[] = {
        {"an absolute link", folder.at("absolute.csv"), target},
        {"a relative link", folder.at("relative.csv"), "real/pass.csv"},
        {"a link to a link", folder.at("twice.csv"), folder.at("absolute.csv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_symlink(c.pointsTo, c.link);
        ASSERT_TRUE(writeWhole(c.link, c.name));
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(readWhole(target), c.name);
    }
    // The temporary file was made, and renamed, in the target's folder.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"absolute.csv", "real", "relative.csv", "twice.csv"}));
    EXPECT_EQ(fs::directory_iterator(folder.at("real"))->path().filename(), "pass.csv");
}

TEST_F(OutputFiles, ALinkToAFileNotYetThereCreatesIt) {
    fs::create_symlink("later.csv", folder.at("link.csv"));
    ASSERT_TRUE(writeWhole(folder.at("link.csv"), "new"));
    EXPECT_TRUE(fs::is_symlink(folder.at("link.csv")));
    EXPECT_EQ(readWhole(folder.at("later.csv")), "new");
}

TEST_F(OutputFiles, FailuresSayTheirReason) {
    fs::create_symlink("loop-b", folder.at("loop-a"));
    fs::create_symlink("loop-a", folder.at("loop-b"));
    fs::create_directory(folder.at("a-folder"));
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder that does not exist", folder.at("missing/x.csv"), "No such file or directory"},
        {"links in a loop", folder.at("loop-a"), "Too many levels of symbolic links"},
        {"a folder", folder.at("a-folder"), "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_FALSE(writeWhole(c.path, "x", &reason));
        EXPECT_EQ(reason, c.reason);
    }
    EXPECT_TRUE(fs::is_directory(folder.at("a-folder")));
}

// The file is made under a hidden name beside the target, once 8 bytes longer
// than the target's name: names of 248 to 255 bytes could not be written.
TEST_F(OutputFiles, EveryNameAFileMayHaveIsWritten) {
    std::string twoByteCharacters;
    for (int i = 0; i < 125; ++i) twoByteCharacters += "\xC3\xA4";  // "ä", 250 bytes
    for (const std::string& name : {std::string(255, 'x'), std::string(248, 'y'), twoByteCharacters + ".csv"}) {
        SCOPED_TRACE(name.size());
        std::string reason;
        EXPECT_TRUE(writeWhole(folder.at(name), "whole", &reason)) << reason;
        EXPECT_EQ(readWhole(folder.at(name)), "whole");
        EXPECT_TRUE(writeWhole(folder.at(name), "again", &reason)) << reason;
        EXPECT_EQ(readWhole(folder.at(name)), "again");
        EXPECT_EQ(folder.names(), std::vector<std::string>{name});
        fs::remove(folder.at(name));
    }
}

// A FIFO given as an output was once replaced by a regular file of that name.
TEST_F(OutputFiles, AFifoIsWrittenDirectlyAndStaysAFifo) {
    const std::string fifo = folder.at("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reading end is open before the write, so that neither side waits.
    const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    EXPECT_TRUE(writeWhole(fifo, "through the FIFO"));
    char bytes[64] = {};
    EXPECT_EQ(::read(readEnd, bytes, sizeof bytes), 16);
    EXPECT_EQ(std::string(bytes), "through the FIFO");
    ::close(readEnd);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// The window must go on answering: there a FIFO that nobody reads is refused
// at once instead of waited for; one that is read is written as before.
TEST_F(OutputFiles, AFifoWithoutReaderIsRefusedWhereNoWaitIsWanted) {
    const std::string fifo = folder.at("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        test::LateFifoReader unblock(fifo);
        ReplacingFile file(fifo, TextEncoding::Latin1, FifoWithoutReader::Refuse);
        file.write("nobody reads this");
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.failureReason(), "no program reads from it");
    }
    // Other things that cannot be opened keep the system's reason: a socket is no FIFO.
    const std::string socketPath = folder.at("socket");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    {
        ReplacingFile file(socketPath, TextEncoding::Latin1, FifoWithoutReader::Refuse);
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.failureReason(), "No such device or address");
    }
    ::close(listening);
    const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    const std::string text(100'000, 'x');  // more than the FIFO holds at once: the writer waits for the reader
    std::string received;
    std::thread reader([&] {
        ::fcntl(readEnd, F_SETFL, 0);
        char bytes[4096];
        for (ssize_t got; (got = ::read(readEnd, bytes, sizeof bytes)) > 0;) received.append(bytes, static_cast<std::size_t>(got));
    });
    ReplacingFile file(fifo, TextEncoding::Latin1, FifoWithoutReader::Refuse);
    file.write(text);
    EXPECT_TRUE(file.commit()) << file.failureReason();
    reader.join();
    ::close(readEnd);
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// The window once stopped, unanswering, while a program that had opened the
// FIFO took nothing; where no wait is wanted such a reader is given up.
TEST_F(OutputFiles, AReaderThatTakesNothingIsGivenUpWhereNoWaitIsWanted) {
    const std::string fifo = folder.at("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // opened, never read
    ASSERT_GE(readEnd, 0);
    {
        test::LateFifoReader unblock(fifo, std::chrono::seconds(10));
        ReplacingFile file(fifo, TextEncoding::Latin1, FifoWithoutReader::Refuse);
        file.write(std::string(1'000'000, 'x'));  // more than the FIFO holds
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.failureReason(), "the program reading it took nothing for 5 s");
    }
    ::close(readEnd);
}

// /dev/stdout once was replaced by a regular file when root wrote an export to it.
TEST_F(OutputFiles, AnOpenDescriptorOfTheProcessIsWrittenOnThatDescriptor) {
    const std::string text(200'000, 'x');  // more than a pipe holds at once
    for (const char* folderName : {"/dev/fd/", "/proc/self/fd/"}) {
        SCOPED_TRACE(folderName);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::string received;
        std::thread reader([&] {
            char bytes[4096];
            for (ssize_t got; (got = ::read(ends[0], bytes, sizeof bytes)) > 0;) received.append(bytes, static_cast<std::size_t>(got));
        });
        EXPECT_TRUE(writeWhole(folderName + std::to_string(ends[1]), text));
        ::close(ends[1]);
        reader.join();
        ::close(ends[0]);
        EXPECT_EQ(received.size(), text.size());
    }
    // The link that names standard output is never touched.
    struct stat info {};
    ASSERT_EQ(::lstat("/dev/stdout", &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST(TextEncodings, Utf8WritesEachLatin1CharacterAsItsTwoBytes) {
    struct Case {
        const char* name;
        std::string latin1;
        std::string utf8;
    };
    const Case cases[] = {
        {"plain ASCII stays", "EPS Curr;mA", "EPS Curr;mA"},
        {"the micro sign", "EPS \xB5" "C Curr", "EPS \xC2\xB5" "C Curr"},
        {"the degree sign and a letter with umlaut", "\xB0" "C \xE4", "\xC2\xB0" "C \xC3\xA4"},
        {"the first and the last byte above ASCII", "\x80\xFF", "\xC2\x80\xC3\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodedText(c.latin1, TextEncoding::Utf8), c.utf8);
        EXPECT_EQ(encodedText(c.latin1, TextEncoding::Latin1), c.latin1);
    }
}

TEST_F(OutputFiles, TheFileIsWrittenInItsEncoding) {
    ASSERT_TRUE(writeWhole(folder.at("u.csv"), "\xB5T", nullptr, TextEncoding::Utf8));
    EXPECT_EQ(readWhole(folder.at("u.csv")), "\xC2\xB5T");
}

}  // namespace
}  // namespace skarna
