// The player worked the way a user works it: real clicks and keys through the X
// server, checked by the frame numbers the screenshots show and by frames.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "PlayerWindow.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// 320 x 180 clips are shown 570 x 320.625 at (20, 20) and (600, 20).
constexpr float videoHeight = 570.0f * 180 / 320;
const cv::Rect video1Rect(20, 20, 570, 320), video2Rect(600, 20, 570, 320);
// The help picture is shown 800 wide at (14, 14).
const cv::Point helpPictureCorner(14, 14);

// Video 1 starts at frame 4 and video 2 at frame 11, so a swap of the videos
// shows; the main timeline starts at the earlier of the two. Clip 2's barcodes
// count from 50, so a swap of the two files shows too.
constexpr int start1 = 4, start2 = 11;
constexpr int startMain = std::min(start1, start2);
constexpr int clip2FirstBarcode = 50;
constexpr double waitSeconds = 5;

/// The frame indices of both videos in one screenshot (-1 where no barcode).
struct ShownFrames {
    int video1 = -1, video2 = -1;
    bool operator==(const ShownFrames& o) const { return video1 == o.video1 && video2 == o.video2; }
};

ShownFrames shownFrames(const Screenshot& shot) {
    const int barcode2 = shot.barcodeIn(video2Rect);
    return {shot.barcodeIn(video1Rect), barcode2 < 0 ? -1 : barcode2 - clip2FirstBarcode};
}

std::ostream& operator<<(std::ostream& out, const ShownFrames& f) {
    return out << "video 1 at " << f.video1 << ", video 2 at " << f.video2;
}

/// frames.txt as the export writes it.
std::string exportText(int video1, int video2, int main) {
    std::ostringstream text;
    text << "Video 1\t-\tVideo 2\t-\tMain \n"
         << video1 << " -  " << video2 << " - " << main << "\n";
    return text.str();
}

/// The help picture as the overlay shows it: 800 wide, in proportion, grey.
cv::Mat expectedHelpPicture() {
    const cv::Mat picture =
        cv::imread(testsupport::programData() + "/how2.PNG", cv::IMREAD_GRAYSCALE);
    if (picture.empty()) return picture;
    cv::Mat shown;
    cv::resize(picture, shown, cv::Size(800, picture.rows * 800 / picture.cols), 0, 0,
               cv::INTER_AREA);
    return shown;
}

/// How alike the screenshot's help-picture area is to the help picture (1: identical).
double helpPictureLikeness(const Screenshot& shot, const cv::Mat& help) {
    const cv::Mat area = shot.region(cv::Rect(helpPictureCorner, help.size()));
    if (area.size() != help.size()) return -1;
    cv::Mat grey, score;
    cv::cvtColor(area, grey, cv::COLOR_BGR2GRAY);
    cv::matchTemplate(grey, help, score, cv::TM_CCOEFF_NORMED);
    return score.at<float>(0, 0);
}

class Interaction : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(workspace.addBarcodeClip("1-first.mp4", 300));
        ASSERT_TRUE(workspace.addBarcodeClip("2-second.mp4", 300, clip2FirstBarcode));
        player = std::make_unique<PlayerWindow>(
            workspace, std::vector<std::string>{
                           "--at", std::to_string(start1) + "," + std::to_string(start2)});
        ASSERT_TRUE(player->opened()) << "no framepair window appeared:\n" << player->output();
        // Clicks count only once the first frame is drawn: wait for the start frames.
        ASSERT_EQ(waitForFrames([](ShownFrames f) {
                      return f == ShownFrames{start1, start2};
                  }),
                  (ShownFrames{start1, start2}));
        ASSERT_TRUE(findControls(lastShot, videoHeight, controls))
            << "controls not found on screen";
    }

    void TearDown() override {
        if (!player || !player->opened()) return;
        // Escape ends the player cleanly whatever the test left on.
        EXPECT_TRUE(player->key("Escape"));
        EXPECT_EQ(player->waitForExit(waitSeconds), 0)
            << "Escape did not end framepair with status 0";
    }

    /// Takes screenshots until `wanted` holds of what they show (or time is up);
    /// returns the frames of the last one, which is kept in lastShot.
    ShownFrames waitForFrames(const std::function<bool(ShownFrames)>& wanted) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(waitSeconds);
        ShownFrames frames;
        do {
            lastShot = player->screenshot();
            frames = shownFrames(lastShot);
        } while (!wanted(frames) && Clock::now() < deadline);
        return frames;
    }

    /// Waits until two screenshots in a row show the same valid frames.
    ShownFrames waitForStillFrames() {
        ShownFrames previous;
        return waitForFrames([&](ShownFrames f) {
            const bool still = f == previous && f.video1 >= 0 && f.video2 >= 0;
            previous = f;
            return still;
        });
    }

    /// Waits until frames.txt holds `expected`; returns what it holds then.
    std::string waitForExport(const std::string& expected) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(waitSeconds);
        std::string text;
        do {
            text = readFile(workspace.file("frames.txt"));
        } while (text != expected && Clock::now() < deadline);
        return text;
    }

    /// Takes screenshots until the help picture shows (or time is up); returns
    /// how alike the last one's picture area is to it.
    double waitForHelpPicture(const cv::Mat& help) {
        double likeness = -1;
        const auto deadline = Clock::now() + std::chrono::duration<double>(waitSeconds);
        do {
            lastShot = player->screenshot();
            likeness = helpPictureLikeness(lastShot, help);
        } while (likeness < 0.9 && Clock::now() < deadline);
        return likeness;
    }

    Workspace workspace;
    std::unique_ptr<PlayerWindow> player;
    Screenshot lastShot;
    ControlPlaces controls;
};

TEST_F(Interaction, PlayPauseExportAndStepAgreeWithTheScreen) {
    // Play with the main toggle until both videos have moved on, then pause.
    ASSERT_TRUE(player->click(controls.mainPlay));
    const ShownFrames playing = waitForFrames([](ShownFrames f) { return f.video1 > start1 + 5; });
    ASSERT_GT(playing.video1, start1 + 5) << "main play did not start";
    ASSERT_TRUE(player->click(controls.mainPlay));
    const ShownFrames paused = waitForStillFrames();
    ASSERT_GE(paused.video1, 0);
    ASSERT_GE(paused.video2, 0);
    // Both videos moved by the same number of frames; the main timeline with them.
    EXPECT_EQ(paused.video2 - paused.video1, start2 - start1) << paused;
    const int mainPosition = startMain + paused.video1 - start1;

    ASSERT_FALSE(std::filesystem::exists(workspace.file("frames.txt")));
    ASSERT_TRUE(player->click(controls.exportFrame));
    const std::string firstExport = exportText(paused.video1, paused.video2, mainPosition);
    EXPECT_EQ(waitForExport(firstExport), firstExport);

    // Paused, "d" steps both videos one frame forward.
    ASSERT_TRUE(player->key("d"));
    const ShownFrames stepped{paused.video1 + 1, paused.video2 + 1};
    EXPECT_EQ(waitForFrames([&](ShownFrames f) { return f == stepped; }), stepped);

    // A second export replaces the first with the new numbers.
    ASSERT_TRUE(player->click(controls.exportFrame));
    const std::string secondExport = exportText(stepped.video1, stepped.video2, mainPosition + 1);
    EXPECT_EQ(waitForExport(secondExport), secondExport);
}

TEST_F(Interaction, AboutShowsTheHelpPictureAndHidesItAgain) {
    const cv::Mat help = expectedHelpPicture();
    ASSERT_FALSE(help.empty());
    const double likenessBefore = helpPictureLikeness(lastShot, help);

    ASSERT_TRUE(player->click(controls.about));
    const double likeness = waitForHelpPicture(help);
    EXPECT_GE(likeness, 0.9) << "the help picture is not shown (likeness before: " << likenessBefore
                             << ")";
    EXPECT_LT(likenessBefore, 0.5) << "the help picture was shown before ABOUT was clicked";

    ASSERT_TRUE(player->click(controls.about));
    EXPECT_EQ(waitForFrames([](ShownFrames f) {
                  return f == ShownFrames{start1, start2};
              }),
              (ShownFrames{start1, start2}))
        << "the videos did not come back after ABOUT was switched off";
}

TEST_F(Interaction, AWindowLeftAloneStillAnswersAKey) {
    // Long past the frames drawn after the last input: the window has stopped redrawing.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(player->key("d"));
    const ShownFrames stepped{start1 + 1, start2 + 1};
    EXPECT_EQ(waitForFrames([&](ShownFrames f) { return f == stepped; }), stepped);
    ASSERT_TRUE(player->key("a"));
    const ShownFrames back{start1, start2};
    EXPECT_EQ(waitForFrames([&](ShownFrames f) { return f == back; }), back);
}

TEST_F(Interaction, AClickOnTheHelpPictureReachesNothingBeneathIt) {
    const cv::Mat help = expectedHelpPicture();
    ASSERT_FALSE(help.empty());
    ASSERT_TRUE(player->click(controls.about));
    ASSERT_GE(waitForHelpPicture(help), 0.9) << "the help picture is not shown";

    // The time slider and the main play toggle lie under the picture.
    const cv::Point onTimeSlider(600, controls.timeSliderY);
    ASSERT_LT(onTimeSlider.y, helpPictureCorner.y + help.rows);
    ASSERT_TRUE(player->click(onTimeSlider));
    ASSERT_TRUE(player->click(controls.mainPlay));
    // EXPORT FRAME, beside the picture, tells where everything is after those clicks.
    ASSERT_TRUE(player->click(controls.exportFrame));
    const std::string unmoved = exportText(start1, start2, startMain);
    EXPECT_EQ(waitForExport(unmoved), unmoved);

    // ABOUT, outside the picture, still closes it; the videos are where they were.
    ASSERT_TRUE(player->click(controls.about));
    EXPECT_EQ(waitForStillFrames(), (ShownFrames{start1, start2}));
}

TEST_F(Interaction, ArrowKeysMoveOnlyTheSliderUnderThePointer) {
    const cv::Point onVideo1Slider(300, controls.video1SliderY);
    // Right of video 1's panel, so the jump leaves that panel at once.
    const cv::Point onTimeSlider(900, controls.timeSliderY);

    // From the VIDEO 1 slider straight onto the TIME slider: Right moves the main
    // timeline alone, so both videos step one frame and keep their offset.
    ASSERT_TRUE(player->pointTo(onVideo1Slider));
    ASSERT_TRUE(player->pointTo(onTimeSlider));
    ASSERT_TRUE(player->keyAtPointer("Right"));
    const ShownFrames stepped{start1 + 1, start2 + 1};
    EXPECT_EQ(waitForFrames([&](ShownFrames f) { return f == stepped; }), stepped);
    ASSERT_TRUE(player->click(controls.exportFrame));
    const std::string afterRight = exportText(start1 + 1, start2 + 1, startMain + 1);
    EXPECT_EQ(waitForExport(afterRight), afterRight);

    // From the VIDEO 1 slider onto video 1's picture: Left moves nothing. The
    // export that follows the key shows the numbers after it.
    ASSERT_TRUE(player->pointTo(onVideo1Slider));
    ASSERT_TRUE(player->pointTo({300, 200}));
    ASSERT_TRUE(player->keyAtPointer("Left"));
    std::filesystem::remove(workspace.file("frames.txt"));
    ASSERT_TRUE(player->click(controls.exportFrame));
    EXPECT_EQ(waitForExport(afterRight), afterRight);
    EXPECT_EQ(waitForStillFrames(), stepped);
}

}  // namespace
}  // namespace e2e
