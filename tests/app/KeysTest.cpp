// The keyboard shortcuts and the shutdown.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include "Player.h"
#include "gui/Canvas.h"
#include "gui/Radio.h"
#include "gui/Slider.h"
#include "gui/Toggle.h"

namespace {

using apptest::clips;
using apptest::Player;

// Keys are sent to a player with two clips loaded, and the effect is read back from the
// application, its widgets and the frame numbers on screen. A key changes play state, speed and
// padding at once, but the pictures follow only when frames are run, so the tests call
// player.frames before they read player.shown. The last test ends the loop, calls exit and counts
// open file descriptors to see that the clips were closed.
class Keys : public apptest::TwoVideosTest {
protected:
    gui::Toggle* mainToggle() {
        return dynamic_cast<gui::Toggle*>(player.widget("main", "PLAY_MAIN_BT"));
    }
    // Returns an empty string when there is no radio or no active button, so a comparison with a
    // speed label fails as a plain mismatch instead of dereferencing null.
    std::string activeSpeed() {
        auto* radio = dynamic_cast<gui::Radio*>(player.widget("speed", "RADIO"));
        return radio && radio->getActive() ? radio->getActive()->getName() : "";
    }
};

TEST_F(Keys, SpaceStartsAndStopsMainPlayAndTheToggleShowsIt) {
    player.key(' ');
    EXPECT_TRUE(app.isMainPlaying());
    EXPECT_TRUE(mainToggle()->getValue());
    // At the starting speed each drawn frame advances video 1 by one, so three frames lead from 0
    // to 3. After the second space two more frames leave it there.
    player.frames(3);
    EXPECT_EQ(player.shown(1), 3);
    player.key(' ');
    EXPECT_FALSE(app.isMainPlaying());
    EXPECT_FALSE(mainToggle()->getValue());
    player.frames(2);
    EXPECT_EQ(player.shown(1), 3);
}

TEST_F(Keys, DStopsMainPlayFirstThenStepsBothVideosOneFrame) {
    // Moving video 2 alone sets the videos 7 frames apart, and play and steps keep that distance:
    // 2 and 9, then 3 and 10 after d, then 2 and 9 again after a.
    player.setAndReport(app.getVideo2().slider, 7);
    player.key(' ');
    player.frames(2);  // video 1 at 2, video 2 at 9, main position 2
    player.key('d');
    EXPECT_FALSE(app.isMainPlaying());
    EXPECT_FLOAT_EQ(app.getTimeSlider()->getRangeValue(), 2) << "the first d only stops";
    player.frames();
    player.key('d');
    player.frames();
    EXPECT_FLOAT_EQ(app.getTimeSlider()->getRangeValue(), 3);
    EXPECT_EQ(player.shown(1), 3);
    EXPECT_EQ(player.shown(2), 10);
    player.key('a');
    player.frames();
    EXPECT_EQ(player.shown(1), 2);
    EXPECT_EQ(player.shown(2), 9);
}

TEST_F(Keys, AAtTheStartAndDAtTheEndKeepTheTimelineInItsRange) {
    player.key('a');
    player.frames();
    EXPECT_FLOAT_EQ(app.getTimeSlider()->getRangeValue(), 0);
    EXPECT_EQ(player.shown(1), 0);
    EXPECT_EQ(player.shown(2), 0);

    // 150 is the end of the timeline with these clips, so d must leave the slider there and not at
    // 151.
    player.setAndReport(app.getTimeSlider(), 150);
    player.key('d');
    EXPECT_FLOAT_EQ(app.getTimeSlider()->getRangeValue(), 150);
}

TEST_F(Keys, WAndSMoveThroughTheSpeedsWithoutWrapping) {
    // Five presses climb from 1.0x to 10.0x; the three left over must stay at the top and not
    // start again at the slowest speed.
    const char* faster[] = {"2.0x", "3.0x", "5.0x", "8.0x", "10.0x", "10.0x", "10.0x", "10.0x"};
    for (const char* expected : faster) {
        player.key('w');
        EXPECT_EQ(activeSpeed(), expected);
    }
    EXPECT_EQ(app.getSpeedStep(), 10);
    player.key('s');
    EXPECT_EQ(activeSpeed(), "8.0x");
    EXPECT_EQ(app.getSpeedStep(), 8);
    player.key('s');
    EXPECT_EQ(activeSpeed(), "5.0x");
    for (int i = 0; i < 8; ++i) player.key('s');
    EXPECT_EQ(activeSpeed(), "0.25x");
    // The step is 1 at 0.25x, so it is not simply the number on the label.
    EXPECT_EQ(app.getSpeedStep(), 1);
}

TEST_F(Keys, PSwitchesThePaddingOfTheMainPanelsWidgets) {
    gui::Widget* slider = app.getTimeSlider();
    player.key('p');
    EXPECT_TRUE(app.isPaddingShown());
    EXPECT_TRUE(slider->isPaddedShown());
    EXPECT_FALSE(app.getVideo1().slider->isPaddedShown()) << "other panels keep theirs";
    player.key('p');
    EXPECT_FALSE(slider->isPaddedShown());
}

TEST_F(Keys, OtherKeysLeaveTheApplicationAlone) {
    // The capitals show that the shortcuts depend on case: a, d and w act, A, D and W do not.
    for (int key : {'A', 'D', 'W', 'x', '1'}) player.key(key);
    EXPECT_FALSE(app.isMainPlaying());
    EXPECT_FLOAT_EQ(app.getTimeSlider()->getRangeValue(), 0);
    EXPECT_EQ(activeSpeed(), "1.0x");
    EXPECT_FALSE(app.isPaddingShown());
}

/// How many of this process's open files are the given file.
int openCount(const std::string& path) {
    char wanted[4096];
    // The links in /proc name resolved absolute paths, so the wanted path is resolved too. A path
    // that does not resolve gives -1, which cannot pass for "not open".
    if (!realpath(path.c_str(), wanted)) return -1;
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        // readlink fails on "." and "..", which are not links, and those entries are skipped. It
        // also writes no final zero, hence the byte kept free for it.
        if (n <= 0) continue;
        target[n] = 0;
        if (std::string(target) == wanted) ++count;
    }
    if (dir) closedir(dir);
    return count;
}

TEST_F(Keys, EscapeEndsTheLoopAndExitReleasesPanelsAndVideosOnce) {
    // Shows that the count does see an open clip; without this the zeros expected after exit would
    // prove little.
    EXPECT_GT(openCount(clips().frames100), 0);
    player.key(27);
    EXPECT_FALSE(player.loop().running());
    player.loop().exit();
    EXPECT_EQ(app.panel("main"), nullptr);
    EXPECT_EQ(app.panel("about"), nullptr);
    EXPECT_EQ(app.getTimeSlider(), nullptr);
    EXPECT_EQ(openCount(clips().frames100), 0) << "video 1's file is closed";
    EXPECT_EQ(openCount(clips().frames150), 0) << "video 2's file is closed";
    player.loop().exit();  // a second exit does nothing
}

}  // namespace
