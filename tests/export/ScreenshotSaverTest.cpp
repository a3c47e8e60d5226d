#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/DecoderSession.h"
#include "app/ExportCommands.h"
#include "export/ScreenshotSaver.h"
#include "support/FakePlatform.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace skarna {
namespace {

using test::readWhole;

using test::FakePlatform;
using ImageFormat = ScreenCapture::ImageFormat;

TEST(PicturePath, ImagePathThenTheCaptureNameWithoutItsExtension) {
    struct Case {
        const char* name;
        std::string imagePath;
        std::string inputPath;
        std::string picture;
    };
    const Case cases[] = {
        {"plain", "/shots/", "/caps/pass1.kss", "/shots/pass1.bmp"},
        {"the last dot of the name counts", "/shots/", "/caps/obs.2020.csv", "/shots/obs.2020.bmp"},
        {"a name without dot", "/shots/", "/caps/pass1", "/shots/pass1.bmp"},
        {"a dot in the directory only", "/shots/", "/caps.d/pass1", "/shots/pass1.bmp"},
        {"an image path without closing slash is joined directly", "/shots", "/caps/pass1.kss", "/shotspass1.bmp"},
        {"a relative capture path", "/shots/", "pass1.kss", "/shots/pass1.bmp"},
        {"blanks stay", "/my shots/", "/caps/pass 1.kss", "/my shots/pass 1.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(picturePath(c.imagePath, c.inputPath), c.picture);
    }
}

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        fake.install(session->platform);
        session->config.imagePath = pictures.path() + "/";
        session->inputPath = "/caps/pass 1.kss";
    }
    std::string bmp() const { return session->config.imagePath + "pass 1.bmp"; }
    std::string png() const { return session->config.imagePath + "pass 1.png"; }

    // The pictures of each test in a folder of their own: the tests run side by side.
    test::TempFolder pictures{"skarna-screenshot"};
    std::unique_ptr<DecoderSession> session = std::make_unique<DecoderSession>();
    FakePlatform fake;
};

TEST_F(Screenshot, HidesTheTwoControlsSavesTheBmpAndStartsTheConverterWithoutAShell) {
    fake.converterWritesPng = true;
    bool hiddenWhileEventsRan = false;
    int refreshesBeforeEvents = -1;
    fake.pendingEventHooks.push_back([&] {
        hiddenWhileEventsRan = !session->view.Check1Visible && !session->view.Command1Visible;
        refreshesBeforeEvents = fake.viewRefreshes;
        EXPECT_EQ(fake.canvasCopies, 0);
    });
    screenshotCommand(*session);

    EXPECT_TRUE(hiddenWhileEventsRan);
    EXPECT_EQ(refreshesBeforeEvents, 1);
    EXPECT_EQ(fake.canvasCopies, 1);
    EXPECT_EQ(readWhole(bmp()), "BM");
    EXPECT_TRUE(session->view.Check1Visible);
    EXPECT_TRUE(session->view.Command1Visible);
    EXPECT_EQ(fake.viewRefreshes, 2);

    ASSERT_EQ(fake.startedPrograms.size(), 1u);
    EXPECT_EQ(fake.startedPrograms[0].program, "nconvert");
    // The path with its blank is one argument.
    const std::vector<std::string> arguments = {"-out", "png", "-transpcolor", "240", "240", "240",
                                                "-colors", "256", "-quiet", "-D", bmp()};
    EXPECT_EQ(fake.startedPrograms[0].arguments, arguments);
    EXPECT_EQ(session->view.Text4, png() + " converted and saved");
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(fake.madeImages, std::vector<ImageFormat>{ImageFormat::Bmp});  // the PNG is the converter's
}

TEST_F(Screenshot, WithoutAPngFromTheConverterTheProgramWritesItAndSaysWhy) {
    struct Case {
        const char* name;
        bool converterFound;
        const char* why;
    };
    const Case cases[] = {
        {"the converter is not installed", false, "nconvert is not installed"},
        {"the converter ran but wrote nothing", true, "nconvert wrote no PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.converterFound = c.converterFound;
        fake.madeImages.clear();
        screenshotCommand(*session);
        EXPECT_EQ(fake.madeImages, (std::vector<ImageFormat>{ImageFormat::Bmp, ImageFormat::Png}));
        EXPECT_EQ(readWhole(png()), "PNG");
        EXPECT_EQ(session->view.Text4, png() + " saved (" + c.why + "; the PNG was written without it)");
        EXPECT_TRUE(fake.messages.empty());
        EXPECT_TRUE(session->view.Check1Visible);
        EXPECT_TRUE(session->view.Command1Visible);
    }
}

TEST_F(Screenshot, NeitherPictureEverNamesACaptureFileOfTheBatch) {
    const std::string folder = session->config.imagePath;
    session->inputPath = folder + "pass 1.png";
    std::FILE* capture = std::fopen(session->inputPath.c_str(), "wb");
    ASSERT_NE(capture, nullptr);
    std::fputs("capture", capture);
    std::fclose(capture);
    fake.converterFound = false;
    screenshotCommand(*session);
    EXPECT_EQ(readWhole(folder + "pass 1-screenshot.bmp"), "BM");
    EXPECT_EQ(readWhole(folder + "pass 1-screenshot.png"), "PNG");
    EXPECT_EQ(readWhole(session->inputPath), "capture");
}

// A picture was once written in place: a full disk left half a BMP where a
// whole one had been, and the PNG of the earlier screenshot was removed before
// the converter ran, whether or not a new one came.
TEST_F(Screenshot, APictureThatCannotBeSavedKeepsTheEarlierOneAndSaysWhy) {
    struct Case {
        const char* name;
        bool canCopy;
        bool canMakeBmp;
        bool diskFull;
        std::string why;
    };
    const Case cases[] = {
        {"the BMP cannot be made", true, false, false, "the picture could not be made"},
        {"the window cannot be copied", false, true, false, "the window could not be copied"},
        {"the disk is full", true, true, true, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(bmp(), std::ios::binary) << "an earlier BMP";
        fake.canCopy = c.canCopy;
        fake.canMakeBmp = c.canMakeBmp;
        {
            const test::FileSizeLimit limit(c.diskFull ? 1 : RLIM_INFINITY);
            screenshotCommand(*session);
        }
        EXPECT_EQ(session->view.Text4, bmp() + " could not be saved: " + c.why);
        EXPECT_EQ(readWhole(bmp()), "an earlier BMP");
        EXPECT_TRUE(session->view.Check1Visible);
        EXPECT_TRUE(session->view.Command1Visible);
        EXPECT_TRUE(fake.startedPrograms.empty());
        EXPECT_TRUE(fake.messages.empty());
    }
}

TEST_F(Screenshot, AnEarlierPngStaysUntilANewOneReplacesIt) {
    std::ofstream(png(), std::ios::binary) << "an earlier PNG";
    // The converter runs and writes nothing; the program's own PNG cannot be made.
    fake.canMakePng = false;
    screenshotCommand(*session);
    EXPECT_EQ(readWhole(png()), "an earlier PNG");
    EXPECT_EQ(session->view.Text4, bmp() + " saved; nconvert wrote no PNG and " + png() +
                                       " could not be written: the picture could not be made");
    // While the converter ran, the earlier PNG lay aside: a converter that
    // writes no file over an existing one still gets its way.
    const std::string aside = session->config.imagePath + ".pass 1.png.earlier-" + std::to_string(::getpid());
    EXPECT_FALSE(std::filesystem::exists(aside));
    // The converter writes one, also when it never overwrites a file: the
    // earlier PNG does not pass for it, the new one does.
    fake.converterWritesPng = true;
    fake.converterKeepsExistingFiles = true;
    screenshotCommand(*session);
    EXPECT_EQ(readWhole(png()), "PNG");
    EXPECT_EQ(session->view.Text4, png() + " converted and saved");
    EXPECT_FALSE(std::filesystem::exists(aside));
}

// A new account has no pictures folder yet: its first screenshot failed
// with "No such file or directory".
TEST_F(Screenshot, TheUsersPicturesFolderIsMadeWhenTheFirstScreenshotGoesThere) {
    // XDG_PICTURES_DIR may name a folder in a folder that is missing too.
    const std::string folder = pictures.at("Media/Shots");
    session->config.imagePath = folder + "/";
    session->config.picturesFolder = folder;
    // Root with a user's HOME (sudo keeping it) left the folders and pictures
    // root's, and the user's own screenshots were then refused.
    constexpr uid_t USER = 65534;
    const bool root = ::geteuid() == 0;
    if (root) ASSERT_EQ(::chown(pictures.path().c_str(), USER, USER), 0);
    screenshotCommand(*session);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/pass 1.bmp")) << session->view.Text4;
    if (root) {
        for (const std::string path : {pictures.at("Media"), folder, bmp(), png()}) {
            struct stat owner {};
            ASSERT_EQ(::stat(path.c_str(), &owner), 0) << path;
            EXPECT_EQ(owner.st_uid, USER) << path;
        }
    }
    // A folder the user named is theirs to make.
    session->config.imagePath = pictures.at("chosen") + "/";
    session->config.picturesFolder.clear();
    screenshotCommand(*session);
    EXPECT_FALSE(std::filesystem::exists(pictures.at("chosen")));
    EXPECT_NE(session->view.Text4.find("could not be saved: No such file or directory"), std::string::npos) << session->view.Text4;
}

TEST_F(Screenshot, BeforeAnyLoadThereIsNoPicture) {
    session->inputPath.clear();
    screenshotCommand(*session);
    EXPECT_EQ(session->view.Text4, "no input file");
    EXPECT_EQ(fake.canvasCopies, 0);
    EXPECT_EQ(fake.pendingEventRuns, 0);
    EXPECT_TRUE(fake.startedPrograms.empty());
}

}  // namespace
}  // namespace skarna
