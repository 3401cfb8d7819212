// "o" on an edited pair: the frame map is found on the helper thread, then stepping,
// the time slider and main play follow it (video 2 keeps its last frame across a span it
// does not have and steps over a span only it has); moving video 2 alone ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Player.h"
#include "gui/Slider.h"

namespace {

using apptest::clips;
using apptest::Player;

// Video 2 made from the 150-frame barcode clip: its frames 0-59, one second of black,
// 60-89, then 110-149 (20 frames removed).
std::string editedClip(const testsupport::TempDir& dir) {
    const std::string path = dir.file("edited.mp4");
    const auto trim = [](int from, int to, const char* label) {
        return "[0]trim=start_frame=" + std::to_string(from) + ":end_frame=" + std::to_string(to) +
               ",setpts=PTS-STARTPTS[" + label + "];";
    };
    const bool made = testsupport::runFfmpeg(
        "-i " + testsupport::shellQuote(clips().frames150) +
        " -f lavfi -t 1 -i color=black:size=160x90:rate=30 -filter_complex \"" + trim(0, 60, "a") +
        trim(60, 90, "b") + trim(110, 150, "c") +
        "[a][1][b][c]concat=n=4[out]\" -map \"[out]\" -c:v libx264 -preset ultrafast -crf 18"
        " -pix_fmt yuv420p " +
        testsupport::shellQuote(path));
    EXPECT_TRUE(made);
    return path;
}

// The frame of video 2 that shows video 1's frame, and the one kept where it has none.
int expectedBarcode2(int frame1) {
    if (frame1 >= 90 && frame1 < 110) return 89;  // removed: the last frame before stays
    return frame1;
}

bool drewText(const Player& player, const std::string& start) {
    const std::vector<std::string> texts = player.textsDrawn();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.rfind(start, 0) == 0; });
}

class FrameMapKey : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    Player player{{{"a.mp4", clips().frames150}, {"b.mp4", editedClip(dir)}}};
    framepair::ComparisonApp& app = player.app();

    void SetUp() override {
        player.frames();
        player.takeOutput();
        player.key('o');
        player.frames();
        EXPECT_EQ(player.takeOutput(),
                  "offset: looking for the offset of video 2 against video 1...\n");
        EXPECT_TRUE(drewText(player, "aligning: "));  // its progress, over video 2
        output = player.framesUntil(" inserted (not in video 1)");
        player.frames();
        ASSERT_TRUE(app.isMapped()) << output;
    }
    std::string output;
};

TEST_F(FrameMapKey, PrintsTheSegmentsAndTheSummary) {
    EXPECT_EQ(output,
              "map: video 1 0-59 = video 2 0-59\n"
              "map: video 2 60-89: not in video 1\n"
              "map: video 1 60-89 = video 2 90-119\n"
              "map: video 1 90-109: not in video 2\n"
              "map: video 1 110-149 = video 2 120-159\n"
              "map: 130 frames matched, 20 dropped (not in video 2), 0 repeated, 30 inserted "
              "(not in video 1)\n");
}

TEST_F(FrameMapKey, SteppingFollowsTheMapAcrossBothSpans) {
    player.setAndReport(app.getTimeSlider(), 57);
    player.frames();
    for (int frame1 = 58; frame1 <= 112; ++frame1) {
        player.key('d');
        player.frames();
        ASSERT_EQ(player.shown(1), frame1);
        EXPECT_EQ(player.shown(2), expectedBarcode2(frame1)) << "video 1 frame " << frame1;
        EXPECT_EQ(drewText(player, "video 2 does not have this frame"),
                  frame1 >= 90 && frame1 < 110)
            << "video 1 frame " << frame1;
    }
    // Back again with the time slider: video 2 is placed by the map, not by the offset.
    player.setAndReport(app.getTimeSlider(), 70);
    player.frames();
    EXPECT_EQ(player.shown(1), 70);
    EXPECT_EQ(player.shown(2), 70);
}

TEST_F(FrameMapKey, MainPlayFollowsTheMap) {
    player.setAndReport(app.getTimeSlider(), 50);
    player.frames();
    player.key(' ');
    int checked = 0;
    for (int i = 0; i < 400 && player.shown(1) < 120; ++i) {
        player.frames();
        const int frame1 = player.shown(1);
        if (frame1 < 0) continue;
        EXPECT_EQ(player.shown(2), expectedBarcode2(frame1)) << "video 1 frame " << frame1;
        ++checked;
    }
    player.key(' ');
    EXPECT_GE(checked, 60);
}

TEST_F(FrameMapKey, MovingVideo2AloneGoesBackToAPlainOffset) {
    player.setAndReport(app.getTimeSlider(), 70);
    player.frames();
    player.takeOutput();
    player.setAndReport(app.getVideo2().slider, 110);  // video 2 shows barcode 80
    player.frames();
    EXPECT_EQ(player.shown(2), 80);
    EXPECT_FALSE(app.isMapped());
    EXPECT_EQ(player.takeOutput(),
              "map: off (video 2 moved on its own): the videos keep the offset they have now\n");
    player.key('d');
    player.frames();
    EXPECT_EQ(player.shown(1), 71);
    EXPECT_EQ(player.shown(2), 81);  // both move by one frame: a plain offset
}

}  // namespace
