// What the player makes of each video file: the shape a player shows it at, and why
// a file that does not open is not shown.
#include <gtest/gtest.h>

#include "Player.h"

namespace {

using apptest::clips;
using apptest::Player;

/// The lines printed right after each "unable to load video ".
std::vector<std::string> reasonsAfterUnableToLoad(const std::string& out) {
    std::vector<std::string> reasons;
    const std::string marker = "unable to load video \n";
    for (size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 1)) {
        const size_t start = at + marker.size();
        const size_t end = out.find('\n', start);
        reasons.push_back(
            out.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    return reasons;
}

TEST(VideoFile, AVideoThatDoesNotOpenIsNamedWithTheReason) {
    {
        Player player({{"a.mp4", clips().notAVideo}, {"b.mp4", clips().frames100}});
        EXPECT_EQ(reasonsAfterUnableToLoad(player.takeOutput()),
                  std::vector<std::string>{"data/video/a.mp4: not a video"});
    }
    {
        framepair::VideoChoice choice;
        choice.path1 = clips().frames100;
        choice.path2 = "no-such-clip.mp4";
        Player player(std::vector<std::pair<std::string, std::string>>{}, choice);
        EXPECT_EQ(reasonsAfterUnableToLoad(player.takeOutput()),
                  std::vector<std::string>{"no-such-clip.mp4: not found"});
        player.frames();
        EXPECT_EQ(player.shown(1), 0);  // the other video plays on
    }
}

// A 16:9 picture stored as 720 x 576 non-square pixels is laid out 16:9, as a player
// shows it, and converted to exactly the place it is drawn in.
TEST(VideoFile, NonSquarePixelsAreShownInTheirDisplayShape) {
    testsupport::TempDir folder;
    const std::string anamorphic = folder.file("anamorphic.mp4");
    ASSERT_TRUE(testsupport::makeBarcodeClip(
        anamorphic, 10, 720, 576, 30,
        "-c:v libx264 -preset ultrafast -crf 18 -pix_fmt yuv420p -vf setsar=64/45"));
    Player player({{"a.mp4", anamorphic}, {"b.mp4", clips().frames100}});
    EXPECT_EQ(player.takeOutput(), "570, 320.625\n");
    player.key('d');
    player.frames();
    const kit::DrawCall* left = player.imageDrawnAt(20, 20);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(left->image, nullptr);
    EXPECT_EQ(left->rect, (kit::Rectangle{20, 20, 570, 320.625f}));
    EXPECT_EQ(left->image->getWidth(), 570);
    EXPECT_EQ(left->image->getHeight(), 321);
    EXPECT_EQ(player.shown(1), 1);
}

}  // namespace
