// The scopes in the real window: "g" typed through the X server, both videos' waveforms
// checked by the screenshot's pixels; Shift+g told apart from it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <opencv2/imgcodecs.hpp>

#include "PlayerWindow.h"

namespace e2e {
namespace {

// 320 x 180 clips are shown 570 x 320.625 at (20, 20) and (600, 20); the scopes take the
// lower 144 rows of each place, from row 197.
const cv::Rect scope1(20, 197, 570, 144), scope2(600, 197, 570, 144);
// Below the scope's name in its top left corner.
const cv::Rect traces1(20, 197 + 16, 570, 144 - 16), traces2(600, 197 + 16, 570, 144 - 16);
const cv::Rect upperPicture1(24, 24, 560, 160);
const cv::Vec3b grey(0x80, 0x70, 0x60), black(0, 0, 0);
// Video 2's light square covers columns 120..160 of 320, shown from 600 + 120 * 570 / 320.
const int squareLeft = 600 + 214, squareRight = 600 + 285;

/// The rows of a region where some pixel is bright, and their columns' extent.
struct Bright {
    int top = -1, bottom = -1, left = -1, right = -1;
};
Bright brightIn(const cv::Mat& region, int threshold = 100) {
    Bright b;
    for (int y = 0; y < region.rows; ++y)
        for (int x = 0; x < region.cols; ++x) {
            const cv::Vec3b p = region.at<cv::Vec3b>(y, x);
            if (std::max({p[0], p[1], p[2]}) < threshold) continue;
            if (b.top < 0) b.top = y;
            b.bottom = y;
            b.left = b.left < 0 ? x : std::min(b.left, x);
            b.right = std::max(b.right, x);
        }
    return b;
}

TEST(ScopesWindow, GShowsBothVideosWaveformsUnderTheirPictures) {
    Workspace workspace;
    const std::string colour = "-f lavfi -i color=c=0x607080:s=320x180:r=30:d=1 ";
    ASSERT_TRUE(testsupport::runFfmpeg(colour + "-c:v libx264 -qp 0 -pix_fmt yuv420p " +
                                       testsupport::shellQuote(workspace.file("plain.mp4"))));
    ASSERT_TRUE(testsupport::runFfmpeg(
        colour + "-vf drawbox=x=120:y=60:w=40:h=40:color=0xF0F0F0:t=fill -c:v ffv1 " +
        "-pix_fmt yuv420p10le " + testsupport::shellQuote(workspace.file("square.mkv"))));
    workspace.addVideo("1-plain.mp4", workspace.file("plain.mp4"));
    workspace.addVideo("2-square.mkv", workspace.file("square.mkv"));

    PlayerWindow player(workspace, {});
    ASSERT_TRUE(player.opened()) << player.output();
    auto waitFor = [&player](cv::Rect region, cv::Vec3b colour, double share) {
        Screenshot shot;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            shot = player.screenshot();
            if (shot.shareNear(region, colour, 12) >= share) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return shot;
    };
    EXPECT_GE(waitFor(scope1, grey, 0.99).shareNear(scope1, grey, 12), 0.99)
        << "no scopes at first: the picture";

    ASSERT_TRUE(player.key("g"));
    const Screenshot shot = waitFor(scope2, black, 0.9);
    if (const char* keep = std::getenv("FRAMEPAIR_KEEP_SCREENSHOT"))
        cv::imwrite(keep, shot.region({0, 0, 1300, 650}));

    // Each scope is mostly black, with the waveform's bright lines.
    EXPECT_GE(shot.shareNear(scope1, black, 8), 0.9);
    EXPECT_GE(shot.shareNear(scope2, black, 8), 0.9);
    // Video 1, one grey level everywhere: one line across the whole width.
    const Bright one = brightIn(shot.region(traces1));
    ASSERT_GE(one.top, 0) << "video 1's waveform";
    EXPECT_LE(one.bottom - one.top, 2) << "one level";
    EXPECT_LE(one.left, 2);
    EXPECT_GE(one.right, traces1.width - 3);
    // Video 2: the same grey line, and above it (lighter) the square's level in its columns
    // alone.
    const Bright two = brightIn(shot.region(traces2));
    ASSERT_GE(two.top, 0) << "video 2's waveform";
    EXPECT_LT(two.top + 10, one.top) << "the light square's level lies higher";
    EXPECT_NEAR(two.bottom, one.bottom, 2) << "the grey at the same height: one scale";
    const Bright square = brightIn(shot.region({traces2.x, traces2.y, traces2.width, one.top - 5}));
    EXPECT_NEAR(traces2.x + square.left, squareLeft, 3);
    EXPECT_NEAR(traces2.x + square.right, squareRight, 3);
    // Each scope names itself in its corner.
    EXPECT_GE(brightIn(shot.region({scope1.x, scope1.y, 80, 16})).top, 0) << "the name";
    // The pictures are still in view above the scopes.
    EXPECT_GE(shot.shareNear(upperPicture1, grey, 12), 0.99);
    EXPECT_NE(player.output().find("scopes: waveform"), std::string::npos) << player.output();

    // Shift+g is "G", apart from "g": the scopes switch to the whole frame (the same
    // waveforms here, not zoomed), and "g" is not pressed again.
    ASSERT_TRUE(player.key("shift+g"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (player.output().find("scopes: of the whole frame") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(player.output().find("scopes: of the whole frame"), std::string::npos)
        << player.output();
    EXPECT_EQ(player.output().find("scopes: vectorscope"), std::string::npos) << player.output();
}

}  // namespace
}  // namespace e2e
