// What the window shows: two one-colour clips land in their two rectangles on
// the grey background, both in the window the user sees and in --snapshot's PNG.
#include <gtest/gtest.h>

#include <chrono>

#include <opencv2/imgcodecs.hpp>

#include "PlayerWindow.h"

namespace e2e {
namespace {

// 320 x 180 clips are shown 570 wide and 570 * 180 / 320 = 320.625 high.
constexpr int videoBottom = 20 + 320;  // last row fully covered by the videos
const cv::Vec3b red(0, 0, 255), blue(255, 0, 0), grey(50, 50, 50);

struct Area {
    const char* what;
    cv::Rect rect;
    cv::Vec3b colour;
    int tolerance;
};

// Insides are taken one pixel in from the videos' edges; the background must be
// exact (it is cleared, never blended), the videos come through a lossy codec.
const Area expectedAreas[] = {
    {"video 1", {21, 21, 568, videoBottom - 21}, red, 16},
    {"video 2", {601, 21, 568, videoBottom - 21}, blue, 16},
    {"gap between the videos", {590, 20, 10, 320}, grey, 2},
    {"above the videos", {0, 0, 1300, 20}, grey, 2},
    {"left of video 1", {0, 0, 20, 395}, grey, 2},
    {"right of video 2", {1170, 0, 130, 395}, grey, 2},
    {"below the videos, above the panels",
     {0, videoBottom + 2, 1300, 395 - videoBottom - 2},
     grey,
     2},
};

void expectRedAndBlueOnGrey(const Screenshot& shot) {
    ASSERT_FALSE(shot.empty());
    for (const Area& area : expectedAreas) {
        const double share = shot.shareNear(area.rect, area.colour, area.tolerance);
        const cv::Scalar mean = cv::mean(shot.region(area.rect));
        EXPECT_GE(share, 0.999) << area.what << ": mean BGR " << mean[0] << ", " << mean[1] << ", "
                                << mean[2];
    }
}

class WindowContent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(workspace.addSolidClip("1-red.mp4", cv::Scalar(0, 0, 255), 30));
        ASSERT_TRUE(workspace.addSolidClip("2-blue.mp4", cv::Scalar(255, 0, 0), 30));
    }
    Workspace workspace;
};

TEST_F(WindowContent, LiveWindowShowsRedAndBlueOnGrey) {
    PlayerWindow player(workspace, {});
    ASSERT_TRUE(player.opened()) << "no framepair window appeared:\n" << player.output();

    // The first frames may still be on their way: wait for video 1 to be drawn.
    Screenshot shot;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        shot = player.screenshot();
    } while ((shot.empty() || shot.shareNear({21, 21, 568, 300}, red, 16) < 0.99) &&
             std::chrono::steady_clock::now() < deadline);
    expectRedAndBlueOnGrey(shot);

    ASSERT_TRUE(player.key("Escape"));
    EXPECT_EQ(player.waitForExit(5), 0);
}

TEST_F(WindowContent, SnapshotShowsRedAndBlueOnGrey) {
    DisplayHold hold;
    ASSERT_TRUE(hold.held());
    const std::string png = workspace.file("window.png");
    const RunResult run = runPlayer(workspace, {"--snapshot", png, "--frames", "3"}, 20);
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    const cv::Mat window = cv::imread(png, cv::IMREAD_COLOR);
    ASSERT_EQ(window.size(), cv::Size(1300, 650));
    expectRedAndBlueOnGrey(Screenshot(window, {0, 0}));
}

// An X server resets when its last client leaves (as the Xvfb of xvfb-run does).
// Started again and again on such an idle server, the player must open its
// window every time.
TEST_F(WindowContent, WindowOpensEveryTimeOnAnIdleServer) {
    ASSERT_FALSE(testDisplay().empty());
    const std::string png = workspace.file("window.png");
    constexpr int starts = 20;
    for (int start = 1; start <= starts; ++start) {
        const RunResult run = runPlayer(workspace, {"--snapshot", png}, 20);
        ASSERT_EQ(run.status, 0) << "start " << start << " of " << starts << ": " << run.out
                                 << run.err;
    }
}

}  // namespace
}  // namespace e2e
