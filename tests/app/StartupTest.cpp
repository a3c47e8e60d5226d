/*
 * Tests how configuration text and start-up settle the session's image path and whether the
 * screenshot button is shown. ConfIni hands text straight to loadConfigText, using a fresh
 * DecoderSession for each case. The ProgramDirectory fixture gives each test an empty temporary
 * folder, and the tests write conf.ini files into it before calling startUp. The checks cover the
 * parsing rules, that Command1Visible follows screenshotButton, the order in which the program,
 * system and user conf.ini files are read, and when the pictures folder replaces the program
 * directory as the image path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "app/DecoderSession.h"
#include "app/Startup.h"

namespace skarna {
namespace {

// Every case starts with imagePath set to "/opt/skarna/", so an unchanged value shows that no line
// set it. An expected screenshotButton of nullopt means no SCREENSHOT line took effect.
TEST(ConfIni, LinesAndTheirEffect) {
    struct Case {
        const char* name;
        std::string text;
        std::string imagePath;
        std::optional<bool> screenshotButton;
    };
    const std::string start = "/opt/skarna/";
    const Case cases[] = {
        {"no lines", "", start, std::nullopt},
        {"image path, blanks around key and value, letter case kept", "image_path = /Data/Shots/ \r\n", "/Data/Shots/", std::nullopt},
        {"image path without closing slash", "IMAGE_PATH=/shots", "/shots", std::nullopt},
        {"empty image path", "IMAGE_PATH=", "", std::nullopt},
        {"further equals signs belong to the value", "IMAGE_PATH = /a=b/", "/a=b/", std::nullopt},
        {"tabs count as blanks", "\tIMAGE_PATH\t=\t/t/\t", "/t/", std::nullopt},
        {"screenshot yes in lower case", "screenshot=yes", start, true},
        {"screenshot Yes with blanks", "SCREENSHOT = Yes\r\n", start, true},
        {"screenshot no", "SCREENSHOT=no", start, false},
        {"screenshot with an empty value hides", "SCREENSHOT=", start, false},
        {"screenshot anything else hides", "SCREENSHOT=YESS", start, false},
        {"a comment", "#SCREENSHOT=NO\r\n#IMAGE_PATH=/x/", start, std::nullopt},
        {"a blank before # makes no comment but an unknown key", " #SCREENSHOT=NO", start, std::nullopt},
        {"a line without equals sign", "SCREENSHOT\r\nIMAGE_PATH /x/", start, std::nullopt},
        {"an unknown key", "COLOUR=blue", start, std::nullopt},
        {"the last line of a key wins", "SCREENSHOT=NO\r\nIMAGE_PATH=/a/\r\nSCREENSHOT=YES\r\nIMAGE_PATH=/b/", "/b/", true},
        {"lines ending in LF alone", "SCREENSHOT=YES\nIMAGE_PATH=/lf/\n", "/lf/", true},
        {"empty lines between", "\r\n\r\nSCREENSHOT=YES\r\n\r\n", start, true},
        {"a lone CR is no line end", "SCREENSHOT=YES\rIMAGE_PATH=/x/", start, false},
        {"bytes of any kind", std::string("\0\xFF=\x80\n=\n\xE4=\r\r\n", 12), start, std::nullopt},
        {"a leading ~/ is the home folder", "IMAGE_PATH = ~/shots/", "/home/me/shots/", std::nullopt},
        {"a ~ elsewhere is a character of the name", "IMAGE_PATH = /data/~/x~/", "/data/~/x~/", std::nullopt},
    };
    // HOME is saved and set to "/home/me" so the "~/" case expands to a known folder. Afterwards
    // it is restored, or unset again if it was unset, so later tests see the environment they
    // started with.
    const char* home = std::getenv("HOME");
    const std::string earlierHome = home ? home : "";
    ::setenv("HOME", "/home/me", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case keeps one case's settings from carrying into the next.
        auto session = std::make_unique<DecoderSession>();
        session->config.imagePath = start;
        loadConfigText(*session, c.text);
        EXPECT_EQ(session->config.imagePath, c.imagePath);
        EXPECT_EQ(session->config.screenshotButton, c.screenshotButton);
        // The button is shown whenever screenshotButton is unset, hence value_or(true). Only an
        // explicit false hides it.
        EXPECT_EQ(session->view.Command1Visible, c.screenshotButton.value_or(true));
    }
    if (home) ::setenv("HOME", earlierHome.c_str(), 1);
    else ::unsetenv("HOME");
}

// Each test gets a fresh session and its own empty folder from mkdtemp, standing in for the
// program's directory. TearDown removes the folder together with every file the test wrote into
// it.
class ProgramDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = "/tmp/skarna-program-XXXXXX";
        // mkdtemp overwrites the XXXXXX in the buffer, so after the call pattern holds the name of
        // the created folder. The ASSERT ends SetUp if no folder could be made.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::string directory;
    std::unique_ptr<DecoderSession> session = std::make_unique<DecoderSession>();
};

// With no conf.ini, the image path is the program directory with one closing slash added. The
// panel captions are filled in all the same, as rows 5 and 75 show.
TEST_F(ProgramDirectory, WithoutConfIniTheDefaultsStand) {
    startUp(*session, directory);
    EXPECT_EQ(session->config.imagePath, directory + "/");
    EXPECT_EQ(session->config.screenshotButton, std::nullopt);
    EXPECT_TRUE(session->view.Command1Visible);
    EXPECT_EQ(session->view.panel.rows[5].caption, "TX PA Volt");
    EXPECT_EQ(session->view.panel.rows[75].caption, "Option1");
}

TEST_F(ProgramDirectory, ConfIniIsReadFromTheProgramsDirectory) {
    std::ofstream(directory + "/conf.ini", std::ios::binary) << "# settings\r\nSCREENSHOT=NO\r\nIMAGE_PATH = /Shots/\r\n";
    startUp(*session, directory);
    EXPECT_EQ(session->config.imagePath, "/Shots/");
    EXPECT_EQ(session->config.screenshotButton, false);
    EXPECT_FALSE(session->view.Command1Visible);
}

TEST_F(ProgramDirectory, AConfIniThatCannotBeReadLeavesTheDefaults) {
    // A folder named conf.ini cannot be read as a file. The directory is also passed with a
    // closing slash here, and the image path still ends in exactly one.
    std::filesystem::create_directory(directory + "/conf.ini");  // a folder of that name
    startUp(*session, directory + "/");
    EXPECT_EQ(session->config.imagePath, directory + "/");
    EXPECT_TRUE(session->view.Command1Visible);
}

// A FIFO named conf.ini once held the start up until some program wrote to it.
TEST_F(ProgramDirectory, AConfIniThatIsAFifoDoesNotHoldUpTheStart) {
    // Opening a FIFO for reading blocks until some writer opens it. The test therefore only passes
    // if startUp returns and keeps the defaults.
    ASSERT_EQ(::mkfifo((directory + "/conf.ini").c_str(), 0600), 0);
    startUp(*session, directory);
    EXPECT_EQ(session->config.imagePath, directory + "/");
    EXPECT_TRUE(session->view.Command1Visible);
}

// The third argument is the user's folder. Its SCREENSHOT line overrides the program file's, while
// IMAGE_PATH, which the user file leaves out, keeps the program file's value.
TEST_F(ProgramDirectory, TheUsersConfIniIsReadAfterTheProgramsAndWins) {
    const std::string user = directory + "/user";
    std::filesystem::create_directory(user);
    std::ofstream(directory + "/conf.ini", std::ios::binary) << "IMAGE_PATH = /program/\r\nSCREENSHOT = no\r\n";
    std::ofstream(user + "/conf.ini", std::ios::binary) << "SCREENSHOT = yes\n";
    startUp(*session, directory, user);
    EXPECT_EQ(session->config.imagePath, "/program/");  // set by the program's file alone
    EXPECT_EQ(session->config.screenshotButton, true);
    EXPECT_TRUE(session->view.Command1Visible);
}

// The fifth argument lists the system folders, site before vendor. Expected result: IMAGE_PATH
// comes from site, because vendor's is overridden. SCREENSHOT comes from the user's file, which is
// read last.
TEST_F(ProgramDirectory, TheSystemsConfIniIsReadBetweenTheProgramsAndTheUsers) {
    const std::string user = directory + "/user";
    const std::string site = directory + "/etc-xdg";
    const std::string vendor = directory + "/usr-share";
    for (const std::string& folder : {user, site, vendor}) std::filesystem::create_directory(folder);
    std::ofstream(directory + "/conf.ini", std::ios::binary) << "IMAGE_PATH = /program/\nSCREENSHOT = no\n";
    std::ofstream(vendor + "/conf.ini", std::ios::binary) << "IMAGE_PATH = /vendor/\nSCREENSHOT = yes\n";
    std::ofstream(site + "/conf.ini", std::ios::binary) << "IMAGE_PATH = /site/\n";
    std::ofstream(user + "/conf.ini", std::ios::binary) << "SCREENSHOT = no\n";
    startUp(*session, directory, user, "", {site, vendor});
    EXPECT_EQ(session->config.imagePath, "/site/");  // the first system folder wins over the later
    EXPECT_EQ(session->config.screenshotButton, false);  // the user's over all
}

// A writable folder outside the system's program folders is used as the image path itself.
// Otherwise the pictures folder, given as the fourth argument, is used with a closing slash added.
TEST_F(ProgramDirectory, PicturesGoBesideTheProgramOnlyWhereItMayWriteAndIsNotInstalled) {
    struct Case {
        const char* name;
        std::string programDirectory;
        std::string imagePath;
    };
    const Case cases[] = {
        {"a folder that cannot be written", directory + "/missing", "/home/me/Pictures/"},
        {"a build folder", directory, directory + "/"},
        // Root may write there: pictures once went into /usr/bin.
        {"installed programs", "/usr/bin", "/home/me/Pictures/"},
        {"installed programs, closing slash", "/usr/local/bin/", "/home/me/Pictures/"},
        {"the programs of the system", "/bin", "/home/me/Pictures/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case, because the fixture's session serves only the first one.
        session = std::make_unique<DecoderSession>();
        startUp(*session, c.programDirectory, "", "/home/me/Pictures");
        EXPECT_EQ(session->config.imagePath, c.imagePath);
        // The pictures folder is made when a screenshot goes there, not a folder the user chose.
        EXPECT_EQ(session->config.picturesFolder, c.imagePath == directory + "/" ? "" : "/home/me/Pictures");
    }
    // Here the fixture's folder is the user folder, and its conf.ini sets IMAGE_PATH. So even with
    // an installed program directory there is no fallback to pictures, and picturesFolder stays
    // empty.
    session = std::make_unique<DecoderSession>();
    std::ofstream(directory + "/conf.ini", std::ios::binary) << "IMAGE_PATH = /shots/\n";
    startUp(*session, "/usr/bin", directory, "/home/me/Pictures");
    EXPECT_EQ(session->config.imagePath, "/shots/");
    EXPECT_EQ(session->config.picturesFolder, "");
}

}  // namespace
}  // namespace skarna
