// The real window made smaller, as on a laptop screen: at 1000 x 560 both pictures
// and the time slider lie inside it, and video 1's slider still moves video 1.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "PlayerWindow.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int frames = 300, clip2FirstBarcode = 50;
const cv::Size smaller(1000, 560);
// At 1000 x 560 each 320 x 180 clip is shown in a place 1000 / 2 - 80 = 420 wide,
// and 420 * 180 / 320 = 236.25 high, at (20, 20) and (450, 20).
constexpr float videoHeight = 420.0f * 180 / 320;
const cv::Rect video1Rect(20, 20, 420, 236), video2Rect(450, 20, 420, 236);
const cv::Vec3b grey(50, 50, 50);

bool isGrey(cv::Vec3b pixel) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - grey[c]) > 2) return false;
    return true;
}

class ResizedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(workspace.addBarcodeClip("1-first.mp4", frames));
        ASSERT_TRUE(workspace.addBarcodeClip("2-second.mp4", frames, clip2FirstBarcode));
        player = std::make_unique<PlayerWindow>(workspace, std::vector<std::string>{});
        ASSERT_TRUE(player->opened()) << "no framepair window appeared:\n" << player->output();
    }

    void TearDown() override {
        if (!player || !player->opened()) return;
        EXPECT_TRUE(player->key("Escape"));
        EXPECT_EQ(player->waitForExit(5), 0) << "Escape did not end framepair with status 0";
    }

    /// Screenshots until `wanted` holds of one (or time is up); the last is kept.
    bool waitFor(const std::function<bool(const Screenshot&)>& wanted) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        do {
            shot = player->screenshot();
            if (!shot.empty() && wanted(shot)) return true;
        } while (Clock::now() < deadline);
        return false;
    }

    Workspace workspace;
    std::unique_ptr<PlayerWindow> player;
    Screenshot shot;
};

TEST_F(ResizedWindow, At1000x560BothPicturesAndTheTimeSliderFitAndVideoOnesSliderMovesVideoOne) {
    // The first frames at the programme's own size, then the window made smaller.
    ASSERT_TRUE(waitFor([](const Screenshot& s) {
        return s.barcodeIn({20, 20, 570, 320}) == 0 &&
               s.barcodeIn({600, 20, 570, 320}) == clip2FirstBarcode;
    }));
    ASSERT_TRUE(player->resize(smaller));
    ASSERT_TRUE(waitFor([](const Screenshot& s) {
        return s.barcodeIn(video1Rect) == 0 && s.barcodeIn(video2Rect) == clip2FirstBarcode &&
               isGrey(s.at(video2Rect.x + video2Rect.width + 2, 100));
    })) << "the pictures were not redrawn at their smaller places: video 1 shows "
        << shot.barcodeIn(video1Rect) << ", video 2 " << shot.barcodeIn(video2Rect);
    // Both pictures inside the window, the grey background beside them.
    EXPECT_LE(video2Rect.x + video2Rect.width, smaller.width);
    EXPECT_GE(shot.shareNear({video2Rect.x + video2Rect.width + 2, 0, 100, 250}, grey, 2), 0.999);

    ControlPlaces controls;
    ASSERT_TRUE(findControls(shot, videoHeight, controls)) << "controls not found on screen";
    // The time slider's bar, followed along its middle row, ends inside the window.
    const int row = controls.timeSliderY;
    int end = controls.mainPlay.x + 20;
    ASSERT_FALSE(isGrey(shot.at(end, row))) << "no time slider right of the main play toggle";
    while (end < smaller.width && !isGrey(shot.at(end, row))) ++end;
    EXPECT_LT(end, smaller.width - 100) << "the time slider runs to x = " << end;
    EXPECT_GT(end, video2Rect.x) << "the time slider spans under both pictures";
    EXPECT_GE(shot.shareNear({end, row - 6, smaller.width - end, 12}, grey, 2), 0.999);

    // A click on the middle of video 1's slider (it runs from x = 42 to 392):
    // video 1 goes to the middle of its frames, video 2 stays where it is.
    ASSERT_TRUE(player->click({42 + 175, controls.video1SliderY}));
    ASSERT_TRUE(waitFor([](const Screenshot& s) {
        const int shown = s.barcodeIn(video1Rect);
        return shown >= frames / 2 - 2 && shown <= frames / 2 + 2;
    })) << "video 1 shows "
        << shot.barcodeIn(video1Rect);
    EXPECT_EQ(shot.barcodeIn(video2Rect), clip2FirstBarcode);
}

}  // namespace
}  // namespace e2e
