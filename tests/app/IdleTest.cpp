// A paused player with nothing left to do is not redrawn; playing always is.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Player.h"
#include "gui/Slider.h"

namespace {

class Idle : public apptest::TwoVideosTest {
protected:
    // The frame counts are made in the background; until they are final the
    // sliders may still change, so the player keeps drawing.
    bool settles() {
        for (int i = 0; i < 500 && app.isAnimating(); ++i) {
            player.frames();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        player.frames(kit::Loop::kFramesAfterInput);
        return !player.loop().wantsFrame();
    }
};

TEST_F(Idle, APausedPlayerIsStillAndEveryKindOfPlayWakesIt) {
    ASSERT_TRUE(settles()) << "paused, counted and untouched: no frame wanted";

    const struct {
        const char* panel;
        const char* toggle;
    } plays[] = {
        {"main", "PLAY_MAIN_BT"}, {"video1", "PLAY_MAIN_BT1"}, {"video2", "PLAY_MAIN_BT2"}};
    for (const auto& play : plays) {
        player.click(player.widget(play.panel, play.toggle));
        ASSERT_TRUE(app.isAnimating()) << play.toggle;
        player.frames(2 * kit::Loop::kFramesAfterInput);
        EXPECT_TRUE(player.loop().wantsFrame()) << play.toggle << ": playing goes on drawing";

        player.click(player.widget(play.panel, play.toggle));
        EXPECT_FALSE(app.isAnimating()) << play.toggle;
        const int shown1 = player.shown(1), shown2 = player.shown(2);
        EXPECT_TRUE(settles()) << play.toggle << ": still again after the pause";
        EXPECT_EQ(player.shown(1), shown1) << "the frames after the pause show the same picture";
        EXPECT_EQ(player.shown(2), shown2);
    }
}

TEST_F(Idle, AStepByKeyIsDrawnThoughThePlayerWasStill) {
    ASSERT_TRUE(settles());
    const int before = player.shown(1);
    player.key('d');
    ASSERT_TRUE(player.loop().wantsFrame());
    player.frames();
    EXPECT_EQ(player.shown(1), before + 1);
    EXPECT_FLOAT_EQ(app.getVideo1().slider->getRangeValue(), before + 1);
}

}  // namespace
