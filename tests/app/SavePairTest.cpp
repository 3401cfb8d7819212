// "f" saves the pair being compared: each video's frame at its own resolution and
// the two side by side, named after the files and frames, all or nothing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Player.h"
#include "app/files/SavePair.h"
#include "gui/Slider.h"

namespace {

namespace fs = std::filesystem;
using apptest::Player;
using framepair::pairFileNames;
using testsupport::shellQuote;

TEST(SavePairNames, AreTheFileNamesAndFramesAndAlwaysStayInTheFolder) {
    const struct {
        const char *path1, *path2;
        int frame1, frame2;
        const char *video1, *video2, *pair;
    } cases[] = {
        {"a.mp4", "b.mkv", 120, 118, "a.mp4-120.png", "b.mkv-118.png", "a.mp4-120_b.mkv-118.png"},
        {"/clips/day 1/a.mp4", "../b.mkv", 0, 3, "a.mp4-0.png", "b.mkv-3.png",
         "a.mp4-0_b.mkv-3.png"},
        // Two videos of one name at one frame would overwrite each other.
        {"old/a.mp4", "new/a.mp4", 7, 7, "a.mp4-7_1.png", "a.mp4-7_2.png", "a.mp4-7_a.mp4-7.png"},
        // Nothing from a name leaves the folder or breaks a line.
        {"x\\..\\y.mp4", "line\nend.mkv", 1, 2, "x_.._y.mp4-1.png", "line_end.mkv-2.png",
         "x_.._y.mp4-1_line_end.mkv-2.png"},
        {"clips/..", "", 1, 2, "video-1.png", "video-2.png", "video-1_video-2.png"},
    };
    for (const auto& c : cases) {
        const framepair::PairFileNames names = pairFileNames(c.path1, c.frame1, c.path2, c.frame2);
        EXPECT_EQ(names.video1, c.video1) << c.path1;
        EXPECT_EQ(names.video2, c.video2) << c.path2;
        EXPECT_EQ(names.sideBySide, c.pair) << c.path1 << " " << c.path2;
    }
    // A long name is cut (not inside a character) so that the pair's name stays a file name.
    std::string longName;
    for (int i = 0; i < 150; ++i) longName += "\u00e9";  // two bytes each
    const auto names = pairFileNames(longName + ".mp4", 1, longName + ".mkv", 2);
    EXPECT_LE(names.sideBySide.size(), 255u);
    EXPECT_EQ(names.video1, longName.substr(0, 100) + "-1.png");
    const auto odd = pairFileNames("x" + longName, 1, "b.mkv", 2);
    EXPECT_EQ(odd.video1, "x" + longName.substr(0, 98) + "-1.png");
}

/// A pair larger than the place it is shown in: video 1 an 800 x 450 picture of colours,
/// video 2 a barcode clip of 480 x 360 stored pixels shown 4:3 wider (640 x 360).
class SavePair : public ::testing::Test {
protected:
    testsupport::TempDir clipsFolder;
    std::string clip1 = clipsFolder.file("colours.mp4"), clip2 = clipsFolder.file("wide.mkv");

    void SetUp() override {
        ASSERT_TRUE(testsupport::runFfmpeg(
            "-f lavfi -i testsrc2=size=800x450:rate=30 -frames:v 20 -c:v libx264 -preset "
            "veryfast -pix_fmt yuv420p " +
            shellQuote(clip1)));
        ASSERT_TRUE(testsupport::makeBarcodeClip(
            clip2, 20, 480, 360, 30,
            "-c:v libx264 -preset veryfast -crf 12 -pix_fmt yuv420p -vf setsar=4/3"));
    }

    std::unique_ptr<Player> start() {
        auto player = std::make_unique<Player>(
            std::vector<std::pair<std::string, std::string>>{{"a.mp4", clip1}, {"b.mkv", clip2}});
        player->frames();
        player->takeOutput();
        return player;
    }

    /// Frame n of a clip as ffmpeg decodes it, with the colours and shape a player shows.
    static cv::Mat ffmpegFrame(const std::string& clip, int n, int width, int height,
                               const std::string& scale) {
        return testsupport::ffmpegPicture(clip, width, height,
                                          "'select=eq(n\\," + std::to_string(n) + ")," + scale +
                                              ":in_color_matrix=bt601:in_range=tv'");
    }

    /// The entries of a folder, by name.
    static std::set<std::string> entries(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(SavePair, WritesBothFramesAtTheirOwnResolutionAndThePairAndSaysWhere) {
    auto player = start();
    for (int i = 0; i < 7; ++i) player->key('d');
    player->frames();
    player->key('f');
    const std::string folder = player->folder();
    EXPECT_EQ(player->takeOutput(), "saved " + folder + "/a.mp4-7.png\nsaved " + folder +
                                        "/b.mkv-7.png\nsaved " + folder + "/a.mp4-7_b.mkv-7.png\n");

    const cv::Mat saved1 = cv::imread(folder + "/a.mp4-7.png", cv::IMREAD_UNCHANGED);
    const cv::Mat saved2 = cv::imread(folder + "/b.mkv-7.png", cv::IMREAD_UNCHANGED);
    const cv::Mat pair = cv::imread(folder + "/a.mp4-7_b.mkv-7.png", cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(saved1.empty() || saved2.empty() || pair.empty());
    // Full resolution, not the 570-pixel picture of the window; the pixels' shape applied.
    EXPECT_EQ(saved1.size(), cv::Size(800, 450));
    EXPECT_EQ(saved1.type(), CV_8UC3);
    EXPECT_EQ(saved2.size(), cv::Size(640, 360));
    EXPECT_EQ(testsupport::readBarcode(saved2), 7);
    // The same frames as ffmpeg decodes them.
    const cv::Mat reference1 = ffmpegFrame(clip1, 7, 800, 450, "scale=800:450");
    const cv::Mat reference2 = ffmpegFrame(clip2, 7, 640, 360, "scale=iw*sar:ih");
    ASSERT_FALSE(reference1.empty() || reference2.empty());
    EXPECT_GE(cv::PSNR(saved1, reference1), 40);
    EXPECT_GE(cv::PSNR(saved2, reference2), 30) << "stretched by another resampler";

    // Side by side on black, each centred on the taller one's height.
    ASSERT_EQ(pair.size(), cv::Size(800 + 640, 450));
    EXPECT_EQ(cv::norm(pair(cv::Rect(0, 0, 800, 450)), saved1, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(pair(cv::Rect(800, 45, 640, 360)), saved2, cv::NORM_INF), 0);
    EXPECT_EQ(cv::countNonZero(pair(cv::Rect(800, 0, 640, 45)).reshape(1)), 0);
    EXPECT_EQ(cv::countNonZero(pair(cv::Rect(800, 405, 640, 45)).reshape(1)), 0);

    // The window goes on as before: pictures of its own size, the next frame next.
    player->key('d');
    player->frames();
    EXPECT_EQ(player->shown(2), 8);
    EXPECT_FLOAT_EQ(player->app().getVideo1().picture.getWidth(), 570);
}

TEST_F(SavePair, DuringMainPlaySavesTheFramesShownAndPlayGoesOnInOrder) {
    auto player = start();
    player->key(' ');
    player->frames(3);
    const int shown = player->shown(2);
    player->key('f');
    EXPECT_EQ(testsupport::readBarcode(
                  cv::imread(player->folder() + "/b.mkv-" + std::to_string(shown) + ".png")),
              shown);
    for (int next = shown + 1; next < shown + 4; ++next) {
        player->frames();
        EXPECT_EQ(player->shown(2), next) << "no frame skipped or repeated after the save";
    }
}

TEST_F(SavePair, AFailureWritesNothingSaysWhyInOneLineAndThePlayerGoesOn) {
    auto player = start();
    const std::string folder = player->folder();
    const std::set<std::string> before = entries(folder);

    // The pair's name is taken by a folder: the two frames written first go again.
    fs::create_directory(folder + "/a.mp4-0_b.mkv-0.png");
    player->key('f');
    std::string said = player->takeOutput();
    EXPECT_EQ(said.rfind("cannot save the pair: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    std::set<std::string> expected = before;
    expected.insert("a.mp4-0_b.mkv-0.png");
    EXPECT_EQ(entries(folder), expected) << "no frame saved alone, no temporary file left";
    fs::remove(folder + "/a.mp4-0_b.mkv-0.png");

    // The disk fills up while the pictures are written (a bound on file sizes does it
    // here): the one that does not fit fails, and those written before it go.
    player->key('f');
    player->takeOutput();
    const auto single =
        std::max(fs::file_size(folder + "/a.mp4-0.png"), fs::file_size(folder + "/b.mkv-0.png"));
    const auto pairSize = fs::file_size(folder + "/a.mp4-0_b.mkv-0.png");
    ASSERT_GT(pairSize, single);
    for (const char* name : {"a.mp4-0.png", "b.mkv-0.png", "a.mp4-0_b.mkv-0.png"})
        fs::remove(folder + "/" + name);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previousLimit{};
    getrlimit(RLIMIT_FSIZE, &previousLimit);
    rlimit small = previousLimit;
    small.rlim_cur = (single + pairSize) / 2;  // room for each frame, not for the pair
    setrlimit(RLIMIT_FSIZE, &small);
    player->key('f');
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousHandler);
    said = player->takeOutput();
    EXPECT_EQ(said.rfind("cannot save the pair: cannot write a.mp4-0_b.mkv-0.png: ", 0), 0u)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(entries(folder), before);

    // The working folder is gone (deleted under the player).
    fs::remove_all(folder);
    player->key('f');
    said = player->takeOutput();
    EXPECT_EQ(said.rfind("cannot save the pair: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    player->key('d');
    player->frames();
    EXPECT_EQ(player->shown(2), 1) << "the player goes on";
}

}  // namespace
