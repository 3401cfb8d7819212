// The change handler: the time slider and the video sliders, play toggles,
// speeds, the about overlay and the frame-number export.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "Player.h"
#include "gui/Button.h"
#include "gui/Canvas.h"
#include "gui/Slider.h"
#include "kit/Runtime.h"

namespace {

using apptest::clips;
using apptest::Player;

// Drives the application through its sliders and buttons and checks positions, pictures, console
// output and the export file. Video 1 has 100 frames and video 2 has 150, which is why many moves
// stop video 1 first. Slider values can be read right after setAndReport or click, but what a
// video shows is compared only after player.frames() has run. takeOutput() is also called just to
// drop earlier messages before an exact comparison. The export tests use frames.txt in the working
// directory, which readFile returns byte for byte.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Controls : public apptest::TwoVideosTest {
protected:
    gui::Slider* time() { return app.getTimeSlider(); }
    gui::Slider* video1() { return app.getVideo1().slider; }
    gui::Slider* video2() { return app.getVideo2().slider; }
};

TEST_F(Controls, TheTimeSliderMovesBothVideosByTheSameNumberOfFrames) {
    player.setAndReport(time(), 60);
    player.setAndReport(video1(), 55);  // video 1 now runs 5 frames behind
    player.frames();
    EXPECT_EQ(player.shown(1), 55);
    EXPECT_EQ(player.shown(2), 60);

    // The time slider passes on its change, not its value: 90 - 60 = 30, so video 1 goes from 55
    // to 85 and video 2 from 60 to 90. Copying the value would lose the 5 frames between them.
    player.setAndReport(time(), 90);
    player.frames();
    EXPECT_FLOAT_EQ(video1()->getRangeValue(), 85);
    EXPECT_FLOAT_EQ(video2()->getRangeValue(), 90);
    EXPECT_EQ(player.shown(1), 85);
    EXPECT_EQ(player.shown(2), 90);
    EXPECT_FLOAT_EQ(app.getMainPosition(), 90);
}

TEST_F(Controls, DraggingTheTimeSliderWithThePointerSeeksBothVideos) {
    player.dragSliderTo(time(), 60);
    player.frames();
    // The pointer need not hit 60 exactly, so the value is cut to a whole frame and both videos
    // must show that one.
    const int expected = static_cast<int>(time()->getRangeValue());
    EXPECT_NEAR(expected, 60, 1);
    EXPECT_EQ(player.shown(1), expected);
    EXPECT_EQ(player.shown(2), expected);
}

TEST_F(Controls, MovingBackPastAVideosStartStopsItAtZeroAndKeepsTheNewOffset) {
    player.setAndReport(time(), 10);    // video 1 at 10, video 2 at 10
    player.setAndReport(video1(), 3);   // video 1 at 3
    player.setAndReport(video2(), 30);  // video 2 at 30
    player.setAndReport(time(), 0);     // back by 10: video 1 stops at 0, video 2 at 20
    EXPECT_FLOAT_EQ(video1()->getRangeValue(), 0);
    EXPECT_FLOAT_EQ(video2()->getRangeValue(), 20);
    // The 7 frames that video 1 could not go back (3 - 10 = -7, stopped at 0) are not remembered.
    // Forward by 5 gives 5 and 25: the videos are now 20 frames apart, where they were 27 before.
    player.setAndReport(time(), 5);
    player.frames();
    EXPECT_EQ(player.shown(1), 5);
    EXPECT_EQ(player.shown(2), 25);
}

TEST_F(Controls, MovingPastAVideosEndPutsItAtItsFrameCountAndSaysTheFrameCannotBeRead) {
    // Video 1's frames are 0 to 99, so its slider can stand at 100, one past the last picture. The
    // message must come once, and video 2 must still move to 120.
    player.setAndReport(time(), 120);
    EXPECT_EQ(player.takeOutput(), "cannot read frame 100\n");
    EXPECT_FLOAT_EQ(video1()->getRangeValue(), 100);
    EXPECT_FLOAT_EQ(video2()->getRangeValue(), 120);
    player.frames();
    EXPECT_EQ(player.shown(2), 120);
}

TEST_F(Controls, WhileMainPlayIsOnTheTimeSliderMovesFromTheMainPosition) {
    // Video 1 is stopped at 100 here, so the next move, back by 100, takes it to 0 and video 2
    // from 150 to 50.
    player.setAndReport(time(), 150);  // both at their ends: video 1 at 100, video 2 at 150
    player.setAndReport(time(), 50);   // back to 0 and 50
    player.click(player.widget("main", "PLAY_MAIN_BT"));
    player.frames();  // main position 50, time slider 51
    EXPECT_EQ(app.getMainPosition(), 50);
    // One frame of play has put the videos at 1 and 51. The move is 100 - 50 = 50 from the main
    // position, giving 51 and 101; measured from the time slider's 51 it would be 49, giving 50
    // and 100.
    player.setAndReport(time(), 100);  // measured from 50: both move by 50
    EXPECT_FLOAT_EQ(video1()->getRangeValue(), 51);
    EXPECT_FLOAT_EQ(video2()->getRangeValue(), 101);
}

TEST_F(Controls, PlayTogglesUnderTheVideosAreIgnoredDuringMainPlayAndShowItAtOnce) {
    gui::Widget* mainToggle = player.widget("main", "PLAY_MAIN_BT");
    auto* toggle1 = dynamic_cast<gui::Button*>(player.widget("video1", "PLAY_MAIN_BT1"));
    auto* toggle2 = dynamic_cast<gui::Button*>(player.widget("video2", "PLAY_MAIN_BT2"));
    ASSERT_TRUE(toggle1 && toggle2);

    player.click(mainToggle);
    player.click(toggle1);
    player.click(toggle2);
    // A click flips the button's own value before the application can refuse it, so the playing
    // flag and the button are checked separately: both must be off, or the button would show a
    // state that is not true.
    EXPECT_FALSE(app.getVideo1().playing);
    EXPECT_FALSE(app.getVideo2().playing);
    EXPECT_FALSE(toggle1->getValue()) << "the ignored click is taken back";
    EXPECT_FALSE(toggle2->getValue()) << "the ignored click is taken back";
    // Main play ends before any frame has run, so video 1 is still at 0. The two frames that
    // follow would move it if the ignored click had only been put off.
    player.click(mainToggle);
    player.frames(2);
    EXPECT_EQ(player.shown(1), 0) << "video 1 does not play alone";

    // After main play, one click plays the video alone.
    player.click(toggle1);
    EXPECT_TRUE(app.getVideo1().playing);
    EXPECT_TRUE(toggle1->getValue());
    // Two frames at step 1 take video 1 from 0 to 2. No frames run during the next main play, so
    // the last two take it from 2 to 4.
    player.frames(2);
    EXPECT_EQ(player.shown(1), 2);

    // A video playing alone keeps its toggle on through an ignored click, and plays
    // on alone after main play.
    player.click(mainToggle);
    player.click(toggle1);
    EXPECT_TRUE(app.getVideo1().playing);
    EXPECT_TRUE(toggle1->getValue());
    player.click(mainToggle);
    player.frames(2);
    EXPECT_EQ(player.shown(1), 4);
}

TEST_F(Controls, EachSpeedSetsItsStepAndFrameRate) {
    // Below 1.0x the step stays 1 and the frame rate drops: 0.25 x 60 = 15. Above it the rate
    // stays 60 and frames are skipped: 2.0x moves 2 frames at a time, 120 a second.
    const struct {
        const char* option;
        int step, rate;
    } speeds[] = {{"0.25x", 1, 15}, {"0.5x", 1, 30}, {"1.0x", 1, 60}, {"2.0x", 2, 60},
                  {"3.0x", 3, 60},  {"5.0x", 5, 60}, {"8.0x", 8, 60}, {"10.0x", 10, 60}};
    EXPECT_EQ(kit::getTargetFrameRate(), 60) << "set at the start";
    for (const auto& s : speeds) {
        player.click(player.widget("speed", s.option));
        EXPECT_EQ(app.getSpeedStep(), s.step) << s.option;
        EXPECT_EQ(kit::getTargetFrameRate(), s.rate) << s.option;
    }
}

TEST_F(Controls, AboutShowsTheHelpPictureOverEverythingAndHidesItAgain) {
    gui::Widget* about = player.widget("button", "ABOUT");
    EXPECT_FALSE(app.panel("about")->isVisible());
    player.click(about);
    player.frames();
    EXPECT_TRUE(app.panel("about")->isVisible());
    const kit::DrawCall* help = player.imageDrawnAt(14, 14);
    ASSERT_NE(help, nullptr);
    // The drawn width equals the picture's own width, so the help is not scaled across.
    EXPECT_EQ(help->rect.width, 800);
    EXPECT_EQ(help->image->getWidth(), 800);
    player.click(about);
    player.frames();
    EXPECT_FALSE(app.panel("about")->isVisible());
    EXPECT_EQ(player.imageDrawnAt(14, 14), nullptr);
}

TEST_F(Controls, AClickOnTheHelpPictureReachesNothingBeneathIt) {
    gui::Widget* about = player.widget("button", "ABOUT");
    player.click(about);
    player.frames();
    ASSERT_TRUE(app.panel("about")->isVisible());
    ASSERT_NE(player.imageDrawnAt(14, 14), nullptr);
    const kit::Rectangle picture = player.imageDrawnAt(14, 14)->rect;
    auto onPicture = [&](float x, float y) {
        return x > picture.x && x < picture.x + picture.width && y > picture.y &&
               y < picture.y + picture.height;
    };

    // The main play toggle, video 1's controls and the time slider lie under the picture.
    gui::Widget* beneath[] = {player.widget("main", "PLAY_MAIN_BT"), video1(),
                              player.widget("video1", "PLAY_MAIN_BT1")};
    // The middle of each widget must lie under the picture. Without that check a widget could stay
    // unchanged for another reason and the test would prove nothing.
    for (gui::Widget* widget : beneath) {
        const gui::Rect& r = *widget->bounds();
        ASSERT_TRUE(onPicture(r.absoluteX() + r.width / 2, r.absoluteY() + r.height / 2))
            << widget->getName();
        player.click(widget);
    }
    const gui::Rect& bar = *time()->bounds();
    ASSERT_TRUE(onPicture(bar.absoluteX() + bar.width * 0.4f, bar.absoluteY() + bar.height / 2));
    player.dragSliderTo(time(), 60);  // 60 of 150: 0.4 of the bar
    player.frames();
    EXPECT_FALSE(app.isMainPlaying());
    EXPECT_FALSE(app.getVideo1().playing);
    EXPECT_FLOAT_EQ(time()->getRangeValue(), 0);
    EXPECT_FLOAT_EQ(video1()->getRangeValue(), 0);
    EXPECT_EQ(player.shown(1), 0);

    // ABOUT, outside the picture, still closes it; then the same click moves the timeline.
    player.click(about);
    EXPECT_FALSE(app.panel("about")->isVisible());
    // The drag that did nothing under the picture works now, which shows that the picture was what
    // held it back.
    player.dragSliderTo(time(), 60);
    EXPECT_NEAR(time()->getRangeValue(), 60, 1);
}

TEST_F(Controls, ExportWritesTheHeaderAndTheThreeFrameNumbersOfTheLastClick) {
    gui::Widget* exportButton = player.widget("button", "EXPORT FRAME");
    player.click(exportButton);
    EXPECT_EQ(readFile("frames.txt"), "Video 1\t-\tVideo 2\t-\tMain \n0 -  0 - 0\n");

    // Video 1 stops at 100 and video 2 goes to 120, then alone to 118. The export writes these
    // positions as they stand, so 100 appears although video 1 has no such frame.
    player.setAndReport(time(), 120);
    player.setAndReport(video2(), 118);
    // Drops the "cannot read frame 100" message of the move to 120, which would spoil the exact
    // comparison below.
    player.takeOutput();
    player.click(exportButton);
    EXPECT_EQ(player.takeOutput(), "Wrote frame number to frames.txt\n");
    EXPECT_EQ(readFile("frames.txt"), "Video 1\t-\tVideo 2\t-\tMain \n100 -  118 - 120\n");
}

TEST_F(Controls, AnExportThatCannotBeWrittenSaysSoAndNeverClaimsSuccess) {
    // A folder cannot be opened for writing even by root, so the export fails for every user;
    // permission bits alone would not ensure that.
    ASSERT_EQ(mkdir("frames.txt", 0700), 0);  // a folder where the file should go
    player.takeOutput();
    player.click(player.widget("button", "EXPORT FRAME"));
    const std::string out = player.takeOutput();
    EXPECT_EQ(out.find("Wrote frame number"), std::string::npos) << out;
    EXPECT_NE(out.find("frames.txt"), std::string::npos) << out;
    EXPECT_NE(out.find("failed"), std::string::npos) << out;
    // The failure has to be a single line, so exactly one line end is counted.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    struct stat info {};
    ASSERT_EQ(stat("frames.txt", &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << "left as it was";
}

}  // namespace
