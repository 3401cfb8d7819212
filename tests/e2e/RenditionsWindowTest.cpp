// Renditions in the real window with real keys: Tab shows the next rendition as video 2,
// Shift+Tab the one before, a digit the one of that number; video 1 stays, and the
// title names the rendition shown.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "PlayerWindow.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double waitSeconds = 10;

// 320 x 180 clips are shown 570 x 320.625 at (20, 20) and (600, 20).
const cv::Rect video1Rect(20, 20, 570, 320), video2Rect(600, 20, 570, 320);

class RenditionsWindow : public ::testing::Test {
protected:
    Workspace workspace;
    std::unique_ptr<PlayerWindow> player;

    void TearDown() override {
        if (!player || !player->opened()) return;
        EXPECT_TRUE(player->key("Escape"));
        EXPECT_EQ(player->waitForExit(waitSeconds), 0);
    }

    /// Waits until the window shows these frames; returns the frames of the last look.
    std::pair<int, int> waitForFrames(int frame1, int frame2) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(waitSeconds);
        std::pair<int, int> shown;
        do {
            const Screenshot shot = player->screenshot();
            shown = {shot.barcodeIn(video1Rect), shot.barcodeIn(video2Rect)};
        } while (shown != std::make_pair(frame1, frame2) && Clock::now() < deadline);
        return shown;
    }

    std::string waitForTitleWith(const std::string& part) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(waitSeconds);
        std::string title;
        do {
            title = player->title();
            if (title.find(part) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (Clock::now() < deadline);
        return title;
    }
};

TEST_F(RenditionsWindow, TabShiftTabAndDigitsShowTheRenditionsAndVideo1Stays) {
    // enc-b.mp4 starts 30 frames into the others (its frame j shows barcode j + 30),
    // enc-c.mp4 10 frames.
    ASSERT_TRUE(testsupport::makeBarcodeClip(workspace.videoPath("ref.mp4"), 90, 320, 180, 30));
    ASSERT_TRUE(testsupport::makeBarcodeClip(workspace.videoPath("enc-a.mp4"), 90, 320, 180, 30));
    for (const auto& [name, start] :
         {std::make_pair("enc-b.mp4", 30), std::make_pair("enc-c.mp4", 10)})
        ASSERT_TRUE(testsupport::runFfmpeg(
            "-i " + testsupport::shellQuote(workspace.videoPath("ref.mp4")) +
            " -vf trim=start_frame=" + std::to_string(start) +
            ",setpts=PTS-STARTPTS -c:v libx264 -preset ultrafast -crf 18 -pix_fmt yuv420p " +
            testsupport::shellQuote(workspace.videoPath(name))));
    player = std::make_unique<PlayerWindow>(
        workspace, std::vector<std::string>{"data/video/ref.mp4", "data/video/enc-a.mp4",
                                            "data/video/enc-b.mp4", "data/video/enc-c.mp4"});
    ASSERT_TRUE(player->opened()) << "no framepair window appeared:\n" << player->output();
    EXPECT_NE(waitForTitleWith("| 1/3 enc-a.mp4 0").find("| 1/3 enc-a.mp4 0"), std::string::npos);

    for (int i = 0; i < 4; ++i) ASSERT_TRUE(player->key("d"));
    EXPECT_EQ(waitForFrames(4, 4), std::make_pair(4, 4));

    // The key, then the barcode video 2 shows; video 1 stays at 4.
    const std::vector<std::pair<std::string, int>> steps = {
        {"Tab", 34}, {"Tab", 14}, {"shift+Tab", 34}, {"shift+Tab", 4}, {"3", 14}, {"1", 4},
    };
    for (const auto& [key, barcode] : steps) {
        ASSERT_TRUE(player->key(key));
        EXPECT_EQ(waitForFrames(4, barcode), std::make_pair(4, barcode)) << key << "\n"
                                                                         << player->output();
    }
    EXPECT_NE(waitForTitleWith("| 1/3 enc-a.mp4 4").find("| 1/3 enc-a.mp4 4"), std::string::npos);
    EXPECT_NE(player->output().find("rendition 2/3: enc-b.mp4\nrendition 3/3: enc-c.mp4\n"
                                    "rendition 2/3: enc-b.mp4\nrendition 1/3: enc-a.mp4\n"
                                    "rendition 3/3: enc-c.mp4\nrendition 1/3: enc-a.mp4\n"),
              std::string::npos)
        << player->output();
}

}  // namespace
}  // namespace e2e
