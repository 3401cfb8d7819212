// Inspecting a pair in the real window with real keys: the title names the files
// and the frames shown with their times, "t" locks the main timeline in time for
// videos of different rates, "f" saves the pair or says in one line why it cannot.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <opencv2/imgcodecs.hpp>

#include "TwoVideoWindow.h"

namespace e2e {
namespace {

/// a.mp4 at 60 frames a second against b.mkv at 30, both 2 s of barcodes.
class Inspect : public TwoVideoWindow {
protected:
    void start(bool withoutPermissionOverride = false) {
        ASSERT_TRUE(testsupport::makeBarcodeClip(workspace.videoPath("a.mp4"), 120, 320, 180, 60));
        ASSERT_TRUE(testsupport::makeBarcodeClip(workspace.videoPath("b.mkv"), 60, 320, 180, 30));
        player = std::make_unique<PlayerWindow>(workspace, std::vector<std::string>{},
                                                withoutPermissionOverride);
        ASSERT_TRUE(player->opened()) << "no framepair window appeared:\n" << player->output();
    }
};

TEST_F(Inspect, TheTitleFollowsTheFramesAndTLocksTheTimelineInTime) {
    start();
    EXPECT_EQ(waitForTitle("framepair — a.mp4 0 (0:00.000) | b.mkv 0 (0:00.000)"),
              "framepair — a.mp4 0 (0:00.000) | b.mkv 0 (0:00.000)");
    // Frame-locked: both three frames on, 3/60 s and 3/30 s into their files.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(player->key("d"));
    EXPECT_EQ(waitForFrames(3, 3), std::make_pair(3, 3));
    EXPECT_EQ(waitForTitle("framepair — a.mp4 3 (0:00.050) | b.mkv 3 (0:00.100)"),
              "framepair — a.mp4 3 (0:00.050) | b.mkv 3 (0:00.100)");

    // Time-locked: a main frame lasts 1/60 s; the 30 fps video moves every other one.
    ASSERT_TRUE(player->key("t"));
    EXPECT_TRUE(waitForOutput("sync: time\n")) << player->output();
    ASSERT_TRUE(player->key("d"));  // 0.1167 s into b.mkv: still its frame 3 (0.100-0.133)
    EXPECT_EQ(waitForFrames(4, 3), std::make_pair(4, 3));
    ASSERT_TRUE(player->key("d"));  // 0.1333 s: its frame 4 (Matroska keeps 133 ms)
    EXPECT_EQ(waitForFrames(5, 4), std::make_pair(5, 4));
    EXPECT_EQ(waitForTitle("framepair — a.mp4 5 (0:00.083) | b.mkv 4 (0:00.133)"),
              "framepair — a.mp4 5 (0:00.083) | b.mkv 4 (0:00.133)");
}

TEST_F(Inspect, FSavesThePairAndInAFolderItMayNotWriteSaysWhyAndGoesOn) {
    // The player's own lines go to files made before the folder is closed to it.
    for (const char* name : {"player.out", "player.err"})
        std::fclose(std::fopen(workspace.file(name).c_str(), "w"));
    start(true);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(player->key("d"));
    ASSERT_EQ(waitForFrames(2, 2), std::make_pair(2, 2));
    ASSERT_TRUE(player->key("f"));
    const std::string pair = workspace.path() + "/a.mp4-2_b.mkv-2.png";
    ASSERT_TRUE(waitForOutput("saved " + pair + "\n")) << player->output();
    EXPECT_EQ(testsupport::readBarcode(cv::imread(workspace.path() + "/a.mp4-2.png")), 2);
    EXPECT_EQ(testsupport::readBarcode(cv::imread(workspace.path() + "/b.mkv-2.png")), 2);
    EXPECT_EQ(cv::imread(pair).size(), cv::Size(640, 180));

    // The working folder closed to writing: nothing is written, one line says why.
    namespace fs = std::filesystem;
    auto count = [this] {
        return std::distance(fs::directory_iterator(workspace.path()), fs::directory_iterator());
    };
    const auto entries = count();
    ASSERT_EQ(chmod(workspace.path().c_str(), 0555), 0);
    ASSERT_TRUE(player->key("d"));
    ASSERT_EQ(waitForFrames(3, 3), std::make_pair(3, 3));
    ASSERT_TRUE(player->key("f"));
    const std::string refused =
        "cannot save the pair: cannot write in " + workspace.path() + ": Permission denied\n";
    EXPECT_TRUE(waitForOutput(refused)) << player->output();
    EXPECT_EQ(count(), entries);
    ASSERT_TRUE(player->key("d"));
    EXPECT_EQ(waitForFrames(4, 4), std::make_pair(4, 4)) << "the player goes on";
    chmod(workspace.path().c_str(), 0755);
}

}  // namespace
}  // namespace e2e
