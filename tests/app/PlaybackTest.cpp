// The playback clock: single and main play, the end rule, seeks and layout.
#include <functional>

#include <gtest/gtest.h>

#include "Player.h"
#include "app/lanes/SliderFrames.h"
#include "gui/Canvas.h"
#include "gui/Slider.h"
#include "gui/Toggle.h"
#include "kit/Runtime.h"

namespace {

using apptest::clips;
using apptest::Player;

// Drives the player through clicks, keys and slider reports, runs a counted number of updates, and
// compares the frame in each picture with the value of its slider. Video 1 ends at frame 99 and
// video 2 at frame 149, while a slider can go one further, to the frame count. Play buttons are
// toggles, so a test that loops has to click again to leave play off for its next round. Captured
// output is used to tell whether a frame read was reported as failed.
class Playback : public apptest::TwoVideosTest {
protected:
    void pickSpeed(const std::string& option) { player.click(player.widget("speed", option)); }
    // Each click flips main play, so the same widget serves to start and to stop it.
    gui::Widget* mainPlay() { return player.widget("main", "PLAY_MAIN_BT"); }
};

TEST_F(Playback, OneVideoPlaysAloneByTheSpeedStepAndShowsTheLastFrameRead) {
    const struct {
        const char* speed;
        int step;
    } cases[] = {{"1.0x", 1}, {"3.0x", 3}, {"10.0x", 10}};
    for (const auto& c : cases) {
        // Back to frame 0 for each speed, so the expected frame is simply updates times step: 4 x
        // 3 = 12 at 3.0x.
        player.setAndReport(app.getVideo1().slider, 0);
        pickSpeed(c.speed);
        ASSERT_EQ(app.getSpeedStep(), c.step);
        player.click(player.widget("video1", "PLAY_MAIN_BT1"));
        ASSERT_TRUE(app.getVideo1().playing);
        // The first update after the click already moves the video; otherwise the count would be
        // one step short.
        player.frames(4);
        EXPECT_EQ(player.shown(1), 4 * c.step) << c.speed;
        EXPECT_FLOAT_EQ(app.getVideo1().slider->getRangeValue(), 4 * c.step) << c.speed;
        EXPECT_EQ(player.shown(2), 0) << "video 2 does not move";
        EXPECT_FLOAT_EQ(app.getTimeSlider()->getRangeValue(), 0) << "nor does the main timeline";
        // Without this second click the next round's click would stop the video instead of
        // starting it.
        player.click(player.widget("video1", "PLAY_MAIN_BT1"));
        ASSERT_FALSE(app.getVideo1().playing);
    }
}

TEST_F(Playback, MainPlayStopsEachVideoAtItsLastFrameAndTheTimelineAtTheLongest) {
    player.click(mainPlay());
    ASSERT_TRUE(app.isMainPlaying());
    // One frame per update: 99 updates from frame 0 reach video 1's last frame exactly.
    player.frames(99);
    EXPECT_EQ(player.shown(1), 99);
    EXPECT_EQ(player.shown(2), 99);
    // 159 updates in all, more than either video has frames, so both videos and the timeline reach
    // their ends.
    player.frames(60);
    EXPECT_EQ(player.shown(1), 99) << "video 1 stays on its last frame";
    EXPECT_FLOAT_EQ(app.getVideo1().slider->getRangeValue(), 99);
    EXPECT_EQ(player.shown(2), 149);
    EXPECT_FLOAT_EQ(app.getVideo2().slider->getRangeValue(), 149);
    // The timeline runs to the longer video's frame count, one past its last frame 149.
    EXPECT_FLOAT_EQ(app.getTimeSlider()->getRangeValue(), 150);
    EXPECT_TRUE(app.isMainPlaying()) << "play does not switch itself off";
    EXPECT_EQ(player.takeOutput().find("cannot read frame"), std::string::npos);
}

TEST_F(Playback, AtTenFramesAnUpdateThatWouldPassTheEndDoesNotMoveTheVideo) {
    pickSpeed("10.0x");
    // 89 + 10 = 99 is still a frame, so the video moves; 91 + 10 = 101 is not, and it stays at 91
    // rather than going to 99.
    const struct { float start, after; } cases[] = {{91, 91}, {89, 99}};
    for (const auto& c : cases) {
        player.setAndReport(app.getVideo1().slider, c.start);
        // Play is on for exactly one update, and off again before the next case sets its start.
        player.click(mainPlay());
        player.frames();
        player.click(mainPlay());
        EXPECT_FLOAT_EQ(app.getVideo1().slider->getRangeValue(), c.after) << "from " << c.start;
        EXPECT_EQ(player.shown(1), static_cast<int>(c.after)) << "from " << c.start;
    }
}

TEST_F(Playback, MainPlayMovesAVideoOncePerUpdateEvenWhileItPlaysAlone) {
    pickSpeed("2.0x");
    player.click(player.widget("video1", "PLAY_MAIN_BT1"));
    player.click(mainPlay());
    // With both flags on, three updates of 2 frames must give 6; a video moved by both would be at
    // 12.
    player.frames(3);
    EXPECT_EQ(player.shown(1), 6);
    EXPECT_EQ(player.shown(2), 6);
    EXPECT_FLOAT_EQ(app.getTimeSlider()->getRangeValue(), 6);
    // Switched off, video 1 plays alone again because its flag was set before.
    player.click(mainPlay());
    // Video 1 goes on alone from 6 by 2 x 2 frames to 10, while video 2 stays at 6.
    player.frames(2);
    EXPECT_EQ(player.shown(1), 10);
    EXPECT_EQ(player.shown(2), 6);
}

// Main play reads each update's frames while the update before is drawn. Whatever
// happens in between (a new speed, a pause, one video playing alone, a seek, a
// step), every picture must be the frame its slider names, and the frames read
// ahead must not be lost nor shown twice.
TEST_F(Playback, FramesReadAheadNeverShowAFrameOtherThanTheSlidersOwn) {
    // The rows form one continuous run: each starts from the frames, speed and play state the row
    // before left, so inserting or reordering rows changes the expected numbers after them. For
    // example 9 + 2 x 5 = 19 after the speed change, and the seek to 60 followed by one update
    // gives 65 for video 1 while video 2 goes from 29 to 34. The keys step by one frame although
    // the speed is still 5.0x.
    const struct {
        const char* what;
        std::function<void()> act;
        int updates;
        int frame1, frame2;
    } steps[] = {
        {"main play at 3 frames",
         [&] {
             pickSpeed("3.0x");
             player.click(mainPlay());
         },
         3, 9, 9},
        {"a new speed while playing", [&] { pickSpeed("5.0x"); }, 2, 19, 19},
        {"pause and play between two updates",
         [&] {
             // No update runs between the two clicks, so the next one must land on 19 + 5 = 24: 29
             // would mean frames were lost, 19 that they were shown twice.
             player.click(mainPlay());
             player.click(mainPlay());
         },
         1, 24, 24},
        {"paused", [&] { player.click(mainPlay()); }, 1, 24, 24},
        {"video 1 alone", [&] { player.click(player.widget("video1", "PLAY_MAIN_BT1")); }, 2, 34,
         24},
        {"main play again",
         [&] {
             // Video 1's own flag is cleared first; left set, it would play alone again once main
             // play is switched off.
             player.click(player.widget("video1", "PLAY_MAIN_BT1"));
             player.click(mainPlay());
         },
         1, 39, 29},
        {"video 1 sought while playing", [&] { player.setAndReport(app.getVideo1().slider, 60); },
         1, 65, 34},
        {"a key pauses", [&] { player.key('a'); }, 1, 65, 34},
        {"a step back", [&] { player.key('a'); }, 1, 64, 33},
        {"a step forward", [&] { player.key('d'); }, 1, 65, 34},
        {"main play at 1 frame",
         [&] {
             pickSpeed("1.0x");
             player.click(mainPlay());
         },
         4, 69, 38},
    };
    for (const auto& step : steps) {
        // The action comes before the updates, so it falls between two updates, when frames may
        // already have been read ahead.
        step.act();
        player.frames(step.updates);
        EXPECT_EQ(player.shown(1), step.frame1) << step.what;
        EXPECT_EQ(player.shown(2), step.frame2) << step.what;
        EXPECT_FLOAT_EQ(app.getVideo1().slider->getRangeValue(), step.frame1) << step.what;
        EXPECT_FLOAT_EQ(app.getVideo2().slider->getRangeValue(), step.frame2) << step.what;
    }
    EXPECT_EQ(player.takeOutput().find("cannot read frame"), std::string::npos);
}

TEST_F(Playback, PlayAfterASeekGoesOnFromTheFrameAfterIt) {
    player.setAndReport(app.getVideo1().slider, 42);
    player.frames();
    EXPECT_EQ(player.shown(1), 42);
    player.click(player.widget("video1", "PLAY_MAIN_BT1"));
    // The picture at 42 is already shown, so the first update of play must bring 43 and not 42
    // again.
    player.frames();
    EXPECT_EQ(player.shown(1), 43);
    EXPECT_FLOAT_EQ(app.getVideo1().slider->getRangeValue(), 43);
}

TEST_F(Playback, ASeekPastTheEndSaysSoAndKeepsThePicture) {
    player.setAndReport(app.getVideo1().slider, 30);
    player.frames();
    // Drops earlier output so that the exact comparison below sees the failed seek alone.
    player.takeOutput();
    player.setAndReport(app.getVideo1().slider, 100);  // the top of the slider: the frame count
    // The message is there before any update runs: the seek reads its frame at once.
    EXPECT_EQ(player.takeOutput(), "cannot read frame 100\n");
    player.frames();
    EXPECT_EQ(player.shown(1), 30);
    // The slider stays where it was put, so here it no longer names the frame in the picture.
    EXPECT_FLOAT_EQ(app.getVideo1().slider->getRangeValue(), 100);
}

TEST_F(Playback, PlayingAlonePastTheEndKeepsTheLastPictureQuietly) {
    player.setAndReport(app.getVideo1().slider, 97);
    pickSpeed("2.0x");
    player.click(player.widget("video1", "PLAY_MAIN_BT1"));
    player.takeOutput();
    // The first update goes from 97 to 99. The next would reach 101, so the slider stops at its
    // top, 100, and the picture stays at 99. Main play differs: there the slider of a video that
    // has ended stays on its last frame.
    player.frames(5);
    EXPECT_EQ(player.shown(1), 99);
    EXPECT_FLOAT_EQ(app.getVideo1().slider->getRangeValue(), 100);
    // A seek to 100 prints a line, but playing on to the same value must not.
    EXPECT_EQ(player.takeOutput(), "");
}

// A click on the time slider leaves it between two frames; the videos move by
// the same amount, and main play must keep all three in step from there.
TEST_F(Playback, MainPlayKeepsTheTimelineInStepWithBothVideosAfterAFractionalScrub) {
    gui::Slider* time = app.getTimeSlider();
    const float scrubs[] = {18.6f, 40.3f, 12.9f, 61.5f};
    for (float to : scrubs) {
        player.dragSliderTo(time, to);
        player.frames();
        // The offsets are taken after the scrub and before play, so the test asks only that play
        // adds no drift, whatever value the drag landed on.
        const float offset1 = app.getVideo1().slider->getRangeValue() - time->getRangeValue();
        const float offset2 = app.getVideo2().slider->getRangeValue() - time->getRangeValue();
        player.click(mainPlay());
        player.frames(5);
        player.click(mainPlay());
        EXPECT_NEAR(app.getVideo1().slider->getRangeValue() - time->getRangeValue(), offset1, 1e-3)
            << "after a scrub to " << to;
        EXPECT_NEAR(app.getVideo2().slider->getRangeValue() - time->getRangeValue(), offset2, 1e-3)
            << "after a scrub to " << to;
        // A sum of floats may end just under a whole number, and the cast would then name the
        // frame below: 23.9999 has to count as 24.
        EXPECT_EQ(player.shown(1),
                  static_cast<int>(app.getVideo1().slider->getRangeValue() + 1e-3f));
    }
}

// A click can leave a slider a hair's breadth from a whole frame, at the edge of what
// still names the frame below. Main play must move the frame named by exactly the
// frames read, whatever the rounding of the value on its way through the slider.
TEST_F(Playback, MainPlayMovesTheFrameNamedByExactlyTheFramesReadFromAnyValue) {
    const float values[] = {1.9998997f, 2.9998999f, 2.9998996f, 33.9999f, 34.0001f, 21.99987f};
    for (float value : values) {
        SCOPED_TRACE(value);
        player.setAndReport(app.getVideo1().slider, value);
        // Puts video 2 back to a whole frame in each round, since the round before moved it on by
        // 20.
        player.setAndReport(app.getVideo2().slider, 10);
        player.frames();
        // Taken from the pictures, not the sliders, so it does not depend on how a value near a
        // whole number is rounded.
        const int offset = player.shown(1) - player.shown(2);
        pickSpeed("5.0x");
        player.click(mainPlay());
        // Checked after each update, because one that moved a frame too far and one that fell
        // short could cancel out by the end. Even from 34 the 20 frames end well before frame 99.
        for (int update = 0; update < 4; ++update) {
            player.frames();
            EXPECT_EQ(framepair::frameAt(app.getVideo1().slider->getRangeValue()), player.shown(1));
            EXPECT_EQ(player.shown(1) - player.shown(2), offset);
        }
        player.click(mainPlay());
    }
    EXPECT_EQ(player.takeOutput().find("cannot read frame"), std::string::npos);
}

TEST_F(Playback, TheWindowWidthMovesThePanelsAndResizesTheVideos) {
    const float heightBefore = app.panel("main")->bounds()->y;
    // Same width, greater height: the layout follows the width here.
    player.loop().windowResized(1300, 900);
    player.frames();
    EXPECT_EQ(app.panel("main")->bounds()->y, heightBefore) << "the height alone changes nothing";

    player.loop().windowResized(1000, 650);
    player.frames();
    // Both places share the width left after 160 pixels of margins and gap: (1000 - 160) / 2 =
    // 420, as 1300 gives 570.
    EXPECT_EQ(app.getDisplayWidth(), 420);
    EXPECT_FLOAT_EQ(app.getDisplayHeight(), 420 * 9 / 16.0f);
    // 420 x 9 / 16 = 236.25, so the panels lie at 311, 361 and 436 once the fraction is dropped.
    // Only video 2's panel changes its x, from 600 to 420 + 30 = 450.
    const float h = app.getDisplayHeight();
    const struct {
        const char* panel;
        float x, y;
    } expected[] = {{"video1", 10, h + 75},
                    {"video2", 450, h + 75},
                    {"speed", 10, h + 200},
                    {"main", 10, h + 125},
                    {"button", 500, h + 200}};
    for (const auto& e : expected) {
        EXPECT_EQ(app.panel(e.panel)->bounds()->x, e.x) << e.panel;
        EXPECT_EQ(app.panel(e.panel)->bounds()->y, static_cast<int>(e.y)) << e.panel;
    }
    ASSERT_NE(player.imageDrawnAt(450, 20), nullptr) << "video 2 follows video 1's new width";
    EXPECT_EQ(player.imageDrawnAt(450, 20)->rect.width, 420);
}

}  // namespace
