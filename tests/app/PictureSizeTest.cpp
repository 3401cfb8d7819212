// Frames larger than their place on the screen are shrunk to it as they are
// converted; smaller ones keep their own size and are enlarged when drawn.
#include "Player.h"

namespace apptest {
namespace {

struct PictureSize {
    float width, height;
};

PictureSize drawnPictureAt(const Player& player, float x) {
    const kit::DrawCall* call = player.imageDrawnAt(x, 20);
    if (!call || !call->image) return {-1, -1};
    return {call->image->getWidth(), call->image->getHeight()};
}

TEST(PictureSize, LargeFramesAreShrunkToTheirPlaceAndFollowTheWindowsWidth) {
    Player player({{"a.mp4", clips().large}, {"b.mp4", clips().frames100}});
    EXPECT_EQ(player.takeOutput(), "570, 320.625\n");
    player.frames();
    // 800 x 450 into 570 x 320.625: whole pixels that cover the place.
    PictureSize video1 = drawnPictureAt(player, 20);
    EXPECT_EQ(video1.width, 570);
    EXPECT_EQ(video1.height, 321);
    EXPECT_EQ(player.shown(1), 0);
    // 160 x 90 is smaller than its place: its own size.
    const PictureSize video2 = drawnPictureAt(player, 600);
    EXPECT_EQ(video2.width, 160);
    EXPECT_EQ(video2.height, 90);

    // A narrower window: the place is 420 x 236.25 from the next update on, and
    // the next picture read fits it.
    player.loop().windowResized(1000, 650);
    player.frames();
    player.key('d');
    player.frames();
    video1 = drawnPictureAt(player, 20);
    EXPECT_EQ(video1.width, 420);
    EXPECT_EQ(video1.height, 237);
    EXPECT_EQ(player.shown(1), 1);
    EXPECT_EQ(player.shown(2), 1);
}

// Enlarging the window while paused converts the frames shown again at the new
// size, rather than stretching the small conversion until the next frame.
TEST(PictureSize, FramesShownAreConvertedAgainWhenTheWindowGrowsWhilePaused) {
    Player player({{"a.mp4", clips().large}, {"b.mp4", clips().frames100}});
    player.loop().windowResized(1000, 650);
    player.frames();
    player.key('d');
    player.frames();
    ASSERT_EQ(drawnPictureAt(player, 20).width, 420);

    player.loop().windowResized(1300, 650);
    player.frames();
    const PictureSize video1 = drawnPictureAt(player, 20);
    EXPECT_EQ(video1.width, 570);
    EXPECT_EQ(video1.height, 321);
    EXPECT_EQ(player.shown(1), 1) << "the same frame, converted again";
    EXPECT_EQ(player.shown(2), 1);
    EXPECT_EQ(player.takeOutput().find("cannot read frame"), std::string::npos);
}

}  // namespace
}  // namespace apptest
