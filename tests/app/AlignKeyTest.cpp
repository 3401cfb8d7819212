// "o": the offset search runs on a helper thread while the window goes on, then
// video 2 moves so that the offset holds and video 1 stays where it was.
#include <gtest/gtest.h>

#include <string>

#include "Player.h"
#include "gui/Slider.h"

namespace {

using apptest::clips;
using apptest::Player;

// A barcode clip of 150 frames cut at frame 30: its frame j shows barcode j + 30, so it
// lines up with the whole clip at offset -30.
std::string cutClip(const testsupport::TempDir& dir) {
    const std::string path = dir.file("cut.mp4");
    const bool made = testsupport::runFfmpeg(
        "-i " + testsupport::shellQuote(clips().frames150) +
        " -vf trim=start_frame=30,setpts=PTS-STARTPTS -c:v libx264 -preset ultrafast -crf 18"
        " -pix_fmt yuv420p " +
        testsupport::shellQuote(path));
    EXPECT_TRUE(made);
    return path;
}

TEST(AlignKey, MovesVideo2SoThatTheFoundOffsetHolds) {
    testsupport::TempDir dir;
    Player player{{{"a.mp4", clips().frames150}, {"b.mp4", cutClip(dir)}}};
    auto& app = player.app();
    player.frames();
    player.setAndReport(app.getTimeSlider(), 60);  // both videos to frame 60
    player.frames();
    ASSERT_EQ(player.shown(1), 60);
    ASSERT_EQ(player.shown(2), 90);  // video 2's frame 60 shows barcode 90
    player.takeOutput();

    player.key('o');
    player.frames();
    EXPECT_EQ(player.takeOutput(),
              "offset: looking for the offset of video 2 against video 1...\n");
    // The window goes on while the search runs: nothing has moved yet.
    EXPECT_EQ(app.getVideo2().shownFrame(), 60);

    const std::string output = player.framesUntil("offset: -30 frames");
    EXPECT_EQ(
        output.rfind("offset: -30 frames (video 1 frame k shows with video 2 frame k - 30)", 0), 0u)
        << output;
    player.frames();
    EXPECT_EQ(app.getVideo1().shownFrame(), 60);  // video 1 stays
    EXPECT_EQ(app.getVideo2().shownFrame(), 30);
    EXPECT_EQ(player.shown(1), 60);
    EXPECT_EQ(player.shown(2), 60);  // the same moment on both sides
}

TEST(AlignKey, NoClearMatchChangesNothing) {
    testsupport::TempDir dir;
    const std::string still = dir.file("still.mp4");
    ASSERT_TRUE(testsupport::makeSolidClip(still, cv::Scalar(40, 90, 200), 60, 160, 90));
    Player player{{{"a.mp4", clips().frames150}, {"b.mp4", still}}};
    auto& app = player.app();
    player.frames();
    player.setAndReport(app.getVideo2().slider, 20);
    player.frames();
    player.takeOutput();

    player.key('o');
    const std::string output = player.framesUntil("offset: no offset");
    EXPECT_NE(output.find("offset: no offset within 10 seconds"), std::string::npos) << output;
    player.frames();
    EXPECT_EQ(app.getVideo1().shownFrame(), 0);
    EXPECT_EQ(app.getVideo2().shownFrame(), 20);
}

}  // namespace
