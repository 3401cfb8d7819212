// Renditions in the real window with real keys: Tab shows the next rendition as video 2,
// Shift+Tab the one before, a digit the one of that number; video 1 stays, and the
// title names the rendition shown.
#include <gtest/gtest.h>

#include "TwoVideoWindow.h"

namespace e2e {
namespace {

using RenditionsWindow = TwoVideoWindow;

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
