// Videos that open but are not whole or not ordinary, played the way a user
// plays them: main play at 10x to the end, one video alone to its end, steps
// back and forth with the keys. The player runs on the headless loop; after
// every update each video must show the frame its slider names, or have said
// that it cannot read it.
#include <gtest/gtest.h>

#include <functional>

#include "BadFiles.h"
#include "Player.h"
#include "Workspace.h"
#include "app/player/ComparisonApp.h"
#include "gui/Slider.h"

namespace hardening {

using testsupport::Workspace;
namespace {

struct PlayCase {
    const char* name;
    std::function<std::string()> video1, video2;
    bool readable1 = true;  ///< false where video 1's pictures are too small to carry a barcode
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

std::vector<PlayCase> cases() {
    using namespace files;
    return {
        {"TruncatedMp4", truncatedMp4, goodClip},
        {"TruncatedMkv", truncatedMkv, truncatedMp4},
        {"ContainerClaimsTooManyFrames", wrongCountAvi, goodClip},
        {"NoFrameCountInContainer", noCountMkv, goodClip},
        {"OneFrameVideo", oneFrameClip, goodClip},
        {"OnePixelBesideCinemaSize", onePixelClip, cinemaClip, false},
        {"OddWidthAndHeight", oddSizeClip, oneFrameClip},
    };
}

class PlayThrough : public testing::TestWithParam<PlayCase> {
protected:
    /// Each video shows the frame its slider names, unless the player said it cannot read it.
    void expectFramesMatch(apptest::Player& player, const std::string& when) {
        const std::string said = player.takeOutput();
        const bool unread = said.find("cannot read frame") != std::string::npos;
        for (int video : {1, 2}) {
            if (video == 1 && !GetParam().readable1) continue;
            gui::Slider* slider =
                video == 1 ? player.app().getVideo1().slider : player.app().getVideo2().slider;
            const int frame = static_cast<int>(slider->getRangeValue() + 0.5f);
            const int count = static_cast<int>(video == 1 ? player.app().getVideo1().frameCount
                                                          : player.app().getVideo2().frameCount);
            const int shown = player.shown(video);
            // A count that comes after play has moved the slider past the true end
            // pulls the slider back to the new top without reading anything.
            Seen& seen = seen_[video - 1];
            if (count < seen.count) seen.pulledBack = true;
            if (frame < count) seen.pulledBack = false;
            // At the top of the range (one past the last frame) the picture is the
            // last frame, reached by playing, or, where the slider was pulled back
            // there, the one that stayed when the frames past the end could not be read.
            const bool matches =
                frame >= count ? shown == count - 1 || (seen.pulledBack && shown == seen.shown)
                               : shown == frame;
            seen.shown = shown;
            seen.count = count;
            if (!unread && !matches) {
                ADD_FAILURE() << when << ": video " << video << " shows " << shown
                              << ", its slider says " << frame << " of " << count << "\n"
                              << said;
                failures_++;
            }
        }
    }
    int failures_ = 0;
    struct Seen {
        int shown = 0, count = 0;
        bool pulledBack = false;
    } seen_[2];
};

TEST_P(PlayThrough, ShowsTheFrameItsSliderNames) {
    const std::string v1 = GetParam().video1(), v2 = GetParam().video2();
    ASSERT_FALSE(v1.empty() || v2.empty()) << "a test file could not be made";
    Workspace workspace;
    apptest::Player player(workspace.path(), {v1, v2, std::nullopt});
    player.frames();  // mouse input counts from the first frame on
    ASSERT_TRUE(player.app().hasVideos());
    expectFramesMatch(player, "opened");

    for (int i = 0; i < 5; ++i) player.key('w');  // 10x
    player.key(' ');
    for (int update = 0; update < 40 && failures_ < 3; ++update) {
        player.frames();
        expectFramesMatch(player, "main play, update " + std::to_string(update));
    }
    player.key('a');  // pauses
    for (int step = 0; step < 12 && failures_ < 3; ++step) {
        player.key(step < 6 ? 'a' : 'd');
        player.frames();
        expectFramesMatch(player, "step " + std::to_string(step));
    }
    // Video 1 alone from the start, past its end.
    gui::Slider* slider1 = player.app().getVideo1().slider;
    slider1->setValue(0);
    slider1->reportOwnChange();
    player.click("video1", "PLAY_MAIN_BT1");
    player.frames();
    for (int update = 0; update < 120 && failures_ < 3; ++update) {
        player.frames();
        expectFramesMatch(player, "video 1 alone, update " + std::to_string(update));
    }
}

// A file cut short while the player has it open (a recording on a share that
// went away, a file overwritten): main play runs into frames that can no longer
// be read. Each such frame is named on the console and the last picture that
// could be read stays on screen; nothing empty is shown.
TEST(MainPlay, KeepsTheLastPictureWhenTheFileIsCutWhilePlaying) {
    Workspace workspace;
    const std::string clip = workspace.file("shrinking.mp4");
    const std::string bytes = readWhole(files::bulkyClip());
    ASSERT_FALSE(bytes.empty()) << "a test file could not be made";
    ASSERT_TRUE(writeWhole(clip, bytes));
    apptest::Player player(workspace.path(), {clip, files::goodClip(), std::nullopt});
    player.frames();  // mouse input counts from the first frame on
    ASSERT_TRUE(player.app().hasVideos());
    ASSERT_EQ(player.app().getVideo1().frameCount, 120);
    ASSERT_TRUE(writeWhole(clip, bytes.substr(0, bytes.size() / 4)));
    player.takeOutput();

    player.key(' ');
    int lastShown = player.shown(1);
    ASSERT_EQ(lastShown, 0);
    bool failed = false;
    for (int update = 1; update <= 55; ++update) {
        player.frames();
        const std::string said = player.takeOutput();
        const int shown = player.shown(1);
        if (said.empty()) {
            EXPECT_EQ(shown, update) << "a frame that could be read is shown";
        } else {
            failed = true;
            EXPECT_EQ(said, "cannot read frame " + std::to_string(update) + "\n");
            EXPECT_EQ(shown, lastShown) << "update " << update << ": the last picture stays";
        }
        lastShown = shown;
        // Video 2, whole, plays on.
        EXPECT_EQ(player.shown(2), update);
    }
    EXPECT_TRUE(failed) << "the cut never reached the player: a stronger cut is needed";
}

INSTANTIATE_TEST_SUITE_P(Player, PlayThrough, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<PlayCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace hardening
