#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/CliWorkspace.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

using test::Outcome;
using test::readWhole;
using test::TelemetryFrame;
using test::Workspace;

bool says(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Beacon frames numbered by their RX sequence number, each after a time frame.
std::string kissBeacons(int count, int firstNumber = 1) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        const int number = firstNumber + i;
        bytes += test::kissTimeFrame(1'795'717'916'000ULL + 1000ULL * static_cast<unsigned>(i));
        bytes += test::kissTelemetryFrame(
            TelemetryFrame{}.at(30, {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8)}).dataType(7));
    }
    return bytes;
}

std::string csvLine(const std::string& hex) { return "2026-11-29 09:41:00|" + hex + "\r\n"; }

TEST(DamagedInputs, EachIsReadAsFarAsItCanBeAndNothingCrashes) {
    Workspace ws;
    std::filesystem::create_directory(ws.at("folder.kss"));
    const std::string threeFrames = kissBeacons(3);
    const std::string goodHex = test::hexText(TelemetryFrame{}.dataType(7));
    std::string oddAndNonHex = csvLine(goodHex.substr(0, 543));          // 543 characters: 272 bytes
    oddAndNonHex += csvLine("zz" + goodHex.substr(2));                   // non-hex pair: 272 bytes, but no frame
    oddAndNonHex += csvLine(goodHex + "0");                              // 545 characters: 272 bytes
    oddAndNonHex += csvLine(goodHex + "000");                            // 547 characters: 274 bytes

    struct Case {
        const char* name;
        std::string file;
        std::string beacons;       // the summary's count
        std::string seenOnStderr;  // empty: nothing is printed there; a file without telemetry is named with a reason
        int status = 0;            // 1: no file of the batch could be read
    };
    const Case cases[] = {
        {"an empty file", ws.put("empty.kss", ""), "0", "no telemetry frame: the file is empty"},
        {"a directory given as a file", ws.at("folder.kss"), "0", "cannot read", 1},
        {"a capture cut in the middle of a frame", ws.put("cut.kss", threeFrames + kissBeacons(1).substr(0, 150)),
         "3", ""},
        {"one endless frame without FEND", ws.put("endless.kss", std::string(20 << 20, '\x01')), "0",
         "no telemetry frame: no KISS frame in it"},
        {"a CSV export with LF line ends only", ws.put("lf.csv", "2026-11-29 09:41:00|" + goodHex + "\n" +
                                                                 "2026-11-29 09:41:05|" + goodHex + "\n"),
         "2", ""},
        {"a CSV export without a final line end", ws.put("unended.csv", csvLine(goodHex) + "2026-11-29 09:41:05|" + goodHex),
         "2", ""},
        {"a 5 MB line between two good lines",
         ws.put("long-line.csv", csvLine(goodHex) + csvLine(std::string(5 << 20, 'A')) + csvLine(goodHex)), "2", ""},
        {"odd hex lengths and non-hex characters", ws.put("odd.csv", oddAndNonHex), "2", ""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = ws.run({c.file});
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_TRUE(says(outcome.out, "beacon records: " + c.beacons)) << c.name << "\n" << outcome.out;
        if (c.seenOnStderr.empty()) {
            EXPECT_EQ(outcome.err, "") << c.name;
        } else {
            EXPECT_NE(outcome.err.find(c.seenOnStderr), std::string::npos) << c.name;
            EXPECT_NE(outcome.err.find(c.file), std::string::npos) << c.name;
        }
    }
}

TEST(DamagedInputs, RandomBytesOfFiftyMegabytesAreSurvived) {
    Workspace ws;
    std::string noise(50 << 20, '\0');
    std::mt19937_64 random(1126);
    for (std::size_t i = 0; i + 8 <= noise.size(); i += 8) {
        const std::uint64_t word = random();
        std::memcpy(&noise[i], &word, 8);
    }
    const std::string file = ws.put("noise.kss", noise);
    noise.clear();
    noise.shrink_to_fit();
    // Read as KISS, the noise holds frames of 273 bytes by chance, whose
    // records are exported; read as an export, no line of it is hex digits
    // alone, so it gives no record and no export is written.
    struct Case {
        const char* kind;
        int status;
        bool exported;
    };
    for (const Case c : {Case{"--kiss", 0, true}, Case{"--satnogs", 1, false}}) {
        std::filesystem::remove(ws.at("noise-export.csv"));
        const Outcome outcome = ws.run({c.kind, "--csv=" + ws.at("noise-export.csv"), file});
        EXPECT_EQ(outcome.status, c.status) << c.kind << "\n" << outcome.err;
        EXPECT_NE(outcome.out.find("beacon records: "), std::string::npos) << c.kind;
        EXPECT_EQ(ws.has("noise-export.csv"), c.exported) << c.kind;
    }
}

TEST(DamagedInputs, MoreThanTenThousandFramesKeepTheFirstTenThousand) {
    Workspace ws;
    const std::string file = ws.put("long-pass.kss", kissBeacons(10005));
    const Outcome outcome = ws.run({"--csv", ws.at("long-pass.csv"), "--show", "9:10000", file});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(says(outcome.out, "beacon records: 10000")) << outcome.out;
    EXPECT_TRUE(says(outcome.out, "frames not stored: 5")) << outcome.out;

    const std::string csv = readWhole(ws.at("long-pass.csv"));
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < csv.size();) {
        const std::size_t end = csv.find("\r\n", start);
        lines.push_back(csv.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 10001u);  // the header and the first 10000 frames
    // Field 11 is channel 9, the RX sequence number that numbers the frames.
    auto field = [](const std::string& line, int index) {
        std::size_t start = 0;
        for (int i = 0; i < index; ++i) start = line.find(';', start) + 1;
        return line.substr(start, line.find(';', start) - start);
    };
    for (const int n : {1, 2, 5000, 9999, 10000}) EXPECT_EQ(field(lines[static_cast<std::size_t>(n)], 10), std::to_string(n));
}

// Root reads and writes whatever the permissions say: the two permission cases
// run the program as the unprivileged user "nobody" then.
std::vector<std::string> unprivileged() {
    if (::geteuid() != 0) return {};
    return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

class WithoutPermissions : public ::testing::Test {
protected:
    void SetUp() override {
        ::chmod(ws.at("").c_str(), 0777);
        if (!unprivileged().empty() && ws.runAs(unprivileged(), {"--help"}).status != 0) {
            GTEST_SKIP() << "the built program cannot be run as user nobody from here";
        }
    }
    Workspace ws;
};

TEST_F(WithoutPermissions, AnUnreadableFileIsNamedAndTheBatchGoesOn) {
    const std::string locked = ws.put("a-locked.kss", kissBeacons(2));
    const std::string open = ws.put("b-open.kss", kissBeacons(3));
    ::chmod(locked.c_str(), 0000);
    const Outcome outcome = ws.runAs(unprivileged(), {locked, open});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.err.find("cannot read " + locked), std::string::npos) << outcome.err;
    EXPECT_TRUE(says(outcome.out, "beacon records: 3")) << outcome.out;
}

TEST_F(WithoutPermissions, AnOutputFolderWithoutWriteAccessKeepsTheEarlierFile) {
    std::filesystem::create_directory(ws.at("out"));
    const std::string capture = ws.put("pass.kss", kissBeacons(3));
    const std::string earlier = ws.put("out/pass.csv", "an earlier export\r\n");
    ::chmod(ws.at("out").c_str(), 0555);
    const Outcome outcome = ws.runAs(unprivileged(), {"--csv=" + ws.at("out/pass.csv"), capture});
    ::chmod(ws.at("out").c_str(), 0755);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(says(outcome.err, "skarna-decode: cannot write " + ws.at("out/pass.csv") + ": Permission denied"))
        << outcome.err;
    EXPECT_EQ(readWhole(earlier), "an earlier export\r\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(ws.at("out"))) ++files;
    EXPECT_EQ(files, 1u) << "nothing half-written is left behind";
}

// The folder lets a file be replaced, but the file's owner protected it
// against writing: it was once replaced all the same, where --follow refused it.
TEST_F(WithoutPermissions, AWriteProtectedOutputIsKept) {
    if (unprivileged().empty()) GTEST_SKIP() << "needs root to run the program as another user";
    const std::string capture = ws.put("pass.kss", kissBeacons(3));
    const std::string kept = ws.put("kept.csv", "a reference export\r\n");
    ASSERT_EQ(::chown(kept.c_str(), 65534, 65534), 0);
    ::chmod(kept.c_str(), 0444);
    for (const char* option : {"--csv=", "--tlm="}) {
        const Outcome outcome = ws.runAs(unprivileged(), {option + kept, capture});
        EXPECT_EQ(outcome.status, 1) << option;
        EXPECT_TRUE(says(outcome.err, "skarna-decode: cannot write " + kept + ": Permission denied")) << outcome.err;
        EXPECT_EQ(readWhole(kept), "a reference export\r\n") << option;
    }
}

// Root writing over a user's export leaves it the user's, readable to them.
TEST_F(WithoutPermissions, AReplacedFileKeepsItsOwnerAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const std::string capture = ws.put("pass.kss", kissBeacons(3));
    const std::string earlier = ws.put("theirs.csv", "their export\r\n");
    ASSERT_EQ(::chown(earlier.c_str(), 65534, 65534), 0);
    ::chmod(earlier.c_str(), 0640);
    ASSERT_EQ(ws.run({"--csv=" + earlier, capture}).status, 0);
    struct stat info {};
    ASSERT_EQ(::stat(earlier.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_NE(readWhole(earlier), "their export\r\n");
}

// SQLite, refused the folder, tried the file read-only and said "unable to
// open database file: No such file or directory" of a folder that exists.
TEST_F(WithoutPermissions, ABackupIntoAFolderWithoutWriteAccessSaysSo) {
    ws.put("pass.kss", kissBeacons(3));
    ASSERT_EQ(ws.run({"--archive", "m.db", "pass.kss"}).status, 0);
    std::filesystem::create_directory(ws.at("out"));
    ::chmod(ws.at("out").c_str(), 0555);
    const Outcome outcome = ws.runAs(unprivileged(), {"--archive", "m.db", "--backup", "out/copy.db"});
    ::chmod(ws.at("out").c_str(), 0755);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "skarna-decode: out/copy.db: cannot be written: Permission denied\n");
    EXPECT_TRUE(std::filesystem::is_empty(ws.at("out")));
}

}  // namespace
}  // namespace skarna
