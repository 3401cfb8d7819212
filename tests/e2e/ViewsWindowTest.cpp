// The views and the zoom in the real window: keys typed and the wheel turned
// through the X server, checked by the screenshot's pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>
#include <thread>

#include "PlayerWindow.h"

namespace e2e {
namespace {

// 320 x 180 clips are shown 570 x 320.625 at (20, 20) and (600, 20); the wipe's
// one picture is as large, centred over both places, at (310, 20).
constexpr double scale = 570.0 / 320;
const cv::Point picture1(20, 20), picture2(600, 20), wipePicture(310, 20);
// Video 2's light square: 120..160 × 60..100 of the clip.
cv::Rect squareIn(cv::Point picture) {
    return {picture.x + static_cast<int>(120 * scale) + 3,
            picture.y + static_cast<int>(60 * scale) + 3, static_cast<int>(40 * scale) - 6,
            static_cast<int>(40 * scale) - 6};
}
const cv::Vec3b grey(0x80, 0x70, 0x60), light(0xF0, 0xF0, 0xF0), black(0, 0, 0),
    white(255, 255, 255);

class ViewsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string grey = "-f lavfi -i color=c=0x607080:s=320x180:r=30:d=1 ";
        // Lossless, so the two agree to the bit outside the square.
        ASSERT_TRUE(testsupport::runFfmpeg(grey + "-vf format=yuv444p -c:v ffv1 -pix_fmt yuv444p " +
                                           testsupport::shellQuote(workspace.file("plain.mkv"))));
        ASSERT_TRUE(testsupport::runFfmpeg(
            grey +
            "-vf format=yuv444p,drawbox=x=120:y=60:w=40:h=40:color=0xF0F0F0:t=fill -c:v ffv1 " +
            "-pix_fmt yuv444p " + testsupport::shellQuote(workspace.file("square.mkv"))));
        workspace.addVideo("1-plain.mkv", workspace.file("plain.mkv"));
        workspace.addVideo("2-square.mkv", workspace.file("square.mkv"));
    }

    /// Waits until the window's region shows mostly that colour; the share last seen.
    static double waitForShare(const PlayerWindow& player, cv::Rect region, cv::Vec3b colour,
                               int tolerance) {
        double share = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            share = player.screenshot().shareNear(region, colour, tolerance);
            if (share >= 0.99) return share;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return share;
    }

    Workspace workspace;
};

TEST_F(ViewsWindow, KeysSwitchToTheWipeAndTheDifferenceAndTheWheelZoomsBoth) {
    PlayerWindow player(workspace, {});
    ASSERT_TRUE(player.opened()) << player.output();
    const cv::Rect square1 = squareIn(picture1), square2 = squareIn(picture2);
    ASSERT_GE(waitForShare(player, square2, light, 12), 0.99)
        << "side by side: the square in video 2";

    // Wipe: video 2's square shows right of the divider and is gone left of it.
    ASSERT_TRUE(player.key("v"));
    const cv::Rect wipeSquare = squareIn(wipePicture);
    ASSERT_TRUE(player.pointTo({wipeSquare.x - 60, 300}));
    EXPECT_GE(waitForShare(player, wipeSquare, light, 12), 0.99) << "right of the divider: video 2";
    ASSERT_TRUE(player.pointTo({wipeSquare.br().x + 60, 300}));
    EXPECT_GE(waitForShare(player, wipeSquare, grey, 12), 0.99) << "left of the divider: video 1";

    // Difference: black where the videos agree, the amplified difference in the square.
    ASSERT_TRUE(player.key("v"));
    const cv::Rect agree(picture2.x + 10, picture2.y + 10, 180, 90);
    EXPECT_GE(waitForShare(player, agree, black, 2), 0.99) << "where they agree";
    EXPECT_GE(waitForShare(player, square2, white, 6), 0.99) << "where they differ";
    EXPECT_GE(waitForShare(player, square1, grey, 12), 0.99) << "video 1 as it is";

    // Four wheel steps over the square's middle in video 1: zoom 4 about it, in both.
    const cv::Point middle = (square1.tl() + square1.br()) / 2;
    ASSERT_TRUE(player.wheel(middle, 4));
    const cv::Rect zoomed1(middle.x - 100, middle.y - 100, 200, 200);
    const cv::Rect zoomed2 = zoomed1 + (picture2 - picture1);
    EXPECT_GE(waitForShare(player, zoomed1, grey, 12), 0.99) << "video 1 has no square";
    EXPECT_GE(waitForShare(player, zoomed2, white, 6), 0.99)
        << "the difference's square is four times as large about the same point";
    ASSERT_TRUE(player.key("v"));  // side by side, still zoomed
    EXPECT_GE(waitForShare(player, zoomed2, light, 12), 0.99) << "video 2's square, zoomed";

    // "r": back to the whole picture, the square its own size again.
    ASSERT_TRUE(player.key("r"));
    EXPECT_GE(waitForShare(player, cv::Rect(picture2.x + 10, picture2.y + 10, 180, 90), grey, 12),
              0.99);
    EXPECT_GE(waitForShare(player, square2, light, 12), 0.99);
}

// The difference view with the modes that draw over the pictures (the PSNR readout and
// strip, the pixel readout, the time lock, the help overlay opened and closed), whatever
// the order of the keys: the difference place shows the difference, never the background.
TEST_F(ViewsWindow, TheDifferenceShowsWithEveryModeInAnyOrderOfTheKeys) {
    const char* const about = "ABOUT";  // clicked, not typed
    const std::vector<std::vector<std::string>> sequences = {{"m", "v", "v"},
                                                             {"v", "v", "m"},
                                                             {"t", "m", "v", "v"},
                                                             {"m", "i", "v", "v"},
                                                             {about, about, "m", "v", "v"}};
    for (const std::vector<std::string>& keys : sequences) {
        std::string name;
        for (const std::string& key : keys) name += (name.empty() ? "" : " ") + key;
        PlayerWindow player(workspace, {});
        ASSERT_TRUE(player.opened()) << player.output();
        ASSERT_GE(waitForShare(player, squareIn(picture2), light, 12), 0.99) << name;
        ControlPlaces controls;
        ASSERT_TRUE(findControls(player.screenshot(), 320.625f, controls)) << name;
        for (const std::string& key : keys) {
            if (key == about) {
                ASSERT_TRUE(player.click(controls.about)) << name;
                // Wait for the overlay to open or close before the next input.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            } else {
                ASSERT_TRUE(player.key(key)) << name;
            }
        }
        // The last key drawn: a screenshot taken sooner could show the picture before it.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        const cv::Rect agree(picture2.x + 10, picture2.y + 10, 180, 90);
        EXPECT_GE(waitForShare(player, agree, black, 2), 0.99)
            << name << ": black where the videos agree";
        EXPECT_GE(waitForShare(player, squareIn(picture2), white, 6), 0.99)
            << name << ": white where they differ";
        EXPECT_GE(waitForShare(player, squareIn(picture1), grey, 12), 0.99)
            << name << ": video 1 as it is";
    }
}

}  // namespace
}  // namespace e2e
