// Finding, opening and showing the two videos.
#include <gtest/gtest.h>

#include "Player.h"
#include "gui/Slider.h"

namespace {

using apptest::clips;
using apptest::Player;

// Matches may overlap, because each search resumes one character after the previous hit: "aa" is
// found twice in "aaa".
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(Startup, TwoVideosShowTheirFirstFramesSideBySideAndPrintTheDisplaySize) {
    Player player({{"a.mp4", clips().frames100}, {"b.mp4", clips().frames150}});
    // The size is printed while the player is built, before any frame runs. A 16:9 picture 570
    // wide is 570 * 9 / 16 = 320.625 high.
    EXPECT_EQ(player.takeOutput(), "570, 320.625\n");
    player.frames();
    EXPECT_EQ(player.shown(1), 0);
    EXPECT_EQ(player.shown(2), 0);
    const kit::DrawCall* left = player.imageDrawnAt(20, 20);
    const kit::DrawCall* right = player.imageDrawnAt(600, 20);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->rect, (kit::Rectangle{20, 20, 570, 320.625f}));
    // The second place starts at 20 + 570 + 10 = 600, which leaves a gap of 10 between the
    // pictures.
    EXPECT_EQ(right->rect, (kit::Rectangle{600, 20, 570, 320.625f}));
    // Untinted: the application sets no colour of its own.
    EXPECT_EQ(left->color, kit::Color(255, 255, 255, 255));
}

// Tried with the longer video second, then first, then with equal counts, so the main timeline
// cannot simply follow one of the two.
TEST(Startup, TheLongerVideoSetsTheMainTimeline) {
    const struct {
        std::string first, second;
        float count1, count2, longest;
    } cases[] = {
        {clips().frames100, clips().frames150, 100, 150, 150},
        {clips().frames150, clips().frames100, 150, 100, 150},
        {clips().frames100, clips().frames100, 100, 100, 100},
    };
    for (const auto& c : cases) {
        Player player({{"1.mp4", c.first}, {"2.mp4", c.second}});
        EXPECT_EQ(player.app().getVideo1().frameCount, c.count1);
        EXPECT_EQ(player.app().getVideo2().frameCount, c.count2);
        EXPECT_EQ(player.app().getMaxFrameCount(), c.longest);
        EXPECT_EQ(player.app().getVideo1().slider->getMaximum(), c.count1);
        EXPECT_EQ(player.app().getVideo2().slider->getMaximum(), c.count2);
        EXPECT_EQ(player.app().getTimeSlider()->getMaximum(), c.longest);
    }
}

TEST(Startup, ThreeEntriesGiveTheErrorOnceAndOpenTheFirstTwoByName) {
    // Listed by name, whatever order the file system keeps them in.
    Player player(
        {{"c.mp4", clips().frames40}, {"b.mp4", clips().frames150}, {"a.mp4", clips().frames100}});
    const std::string out = player.takeOutput();
    EXPECT_EQ(count(out, "Error: More than 2 video were found \n"), 1) << out;
    // The counts tell which files were opened: 100 is a.mp4 and 150 is b.mp4, while the 40 of
    // c.mp4 would appear if the order given above were kept.
    EXPECT_EQ(player.app().getVideo1().frameCount, 100);
    EXPECT_EQ(player.app().getVideo2().frameCount, 150);
}

TEST(Startup, AVideoThatDoesNotOpenIsReportedAndTheProgramGoesOn) {
    Player player({{"a.mp4", clips().notAVideo}, {"b.mp4", clips().frames150}});
    const std::string out = player.takeOutput();
    EXPECT_EQ(count(out, "unable to load video \n"), 1) << out;
    EXPECT_TRUE(player.loop().running());
    player.frames(3);
    EXPECT_EQ(player.shown(1), -1);  // nothing to draw for video 1
    EXPECT_EQ(player.shown(2), 0);
    // Laid out with the proportions of the video that did open.
    EXPECT_FLOAT_EQ(player.app().getDisplayHeight(), 320.625f);

    // With the bad file second, video 1 must still show its first frame.
    Player second({{"a.mp4", clips().frames100}, {"b.mp4", clips().notAVideo}});
    EXPECT_EQ(count(second.takeOutput(), "unable to load video \n"), 1);
    second.frames();
    EXPECT_EQ(second.shown(1), 0);
}

TEST(Startup, FewerThanTwoEntriesSayWhatIsNeededAndStop) {
    for (int entries : {0, 1}) {
        std::vector<std::pair<std::string, std::string>> videos;
        if (entries == 1) videos.push_back({"a.mp4", clips().frames100});
        Player player(videos);
        const std::string out = player.takeOutput();
        EXPECT_NE(out.find("data/video"), std::string::npos) << out;
        EXPECT_NE(out.find("Two videos are needed"), std::string::npos) << out;
        // One newline means the folder and the requirement are told in a single line, with no
        // other output.
        EXPECT_EQ(count(out, "\n"), 1) << out;
        EXPECT_FALSE(player.app().hasVideos());
        EXPECT_FALSE(player.loop().running());
        player.frames();  // harmless
        // Space starts main play when there are videos; without them the key must pass without a
        // crash.
        player.key(' ');
    }
}

// A 4:3 video 1 at 570 pixels wide would be 427.5 high and push the panels out
// of the window: the places are 410 high, video 1 is 546.67 x 410 and the 16:9
// video 2 keeps its own proportions in its place.
TEST(Startup, EachVideoKeepsItsProportionsAndThePanelsStayInTheWindow) {
    Player player({{"a.mp4", clips().fourByThree}, {"b.mp4", clips().frames100}});
    // The printed width is that of video 1's picture, 410 * 4 / 3 = 546.667, not the 570 of its
    // place.
    EXPECT_EQ(player.takeOutput(), "546.667, 410\n");
    player.frames();
    EXPECT_FLOAT_EQ(player.app().getDisplayHeight(), 410);
    // Video 2 is centred in height: (410 - 320.625) / 2 = 44.6875 is left above it, so its top is
    // at 64.6875.
    ASSERT_NE(player.imageDrawnAt(600, 20 + (410 - 320.625f) / 2), nullptr);
    EXPECT_EQ(player.imageDrawnAt(600, 20 + (410 - 320.625f) / 2)->rect.height, 320.625f);
    EXPECT_EQ(player.shown(1), 0);
    EXPECT_EQ(player.shown(2), 0);
}

TEST(Startup, StartFramesSetTheOffsetWithTheMainTimelineAtTheEarlierVideo) {
    // Video 1 has 100 frames, video 2 150: a start past video 1's end stops at 100.
    const struct {
        int at1, at2;
        int video1, main;
    } cases[] = {{42, 17, 42, 17}, {5, 30, 5, 5}, {0, 12, 0, 0}, {120, 110, 100, 100}};
    // The main timeline takes the smaller start after video 1's is cut to 100: for 120 and 110
    // that is min(100, 110) = 100, not 110.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at1) + "," + std::to_string(c.at2));
        framepair::VideoChoice choice;
        choice.startFrames = std::make_pair(c.at1, c.at2);
        Player player({{"a.mp4", clips().frames100}, {"b.mp4", clips().frames150}}, choice);
        player.frames();
        // Frame indices of video 1 end at 99, so at 100 there is no frame number to compare; its
        // slider is still checked below.
        if (c.video1 < 100) {
            EXPECT_EQ(player.shown(1), c.video1);
        }
        EXPECT_EQ(player.shown(2), c.at2);
        EXPECT_FLOAT_EQ(player.app().getVideo1().slider->getRangeValue(), c.video1);
        EXPECT_FLOAT_EQ(player.app().getVideo2().slider->getRangeValue(), c.at2);
        EXPECT_FLOAT_EQ(player.app().getTimeSlider()->getRangeValue(), c.main);

        // "a" steps both videos back at once, unless the main timeline is at its start.
        const int back = c.main > 0 ? 1 : 0;
        player.key('a');
        player.frames();
        // From starts 120 and 110 the step leads to 99 and 109, so video 1 shows its last frame.
        // From 0 and 12 nothing moves: video 2 stays at 12 although it has earlier frames, which
        // keeps the offset.
        EXPECT_EQ(player.shown(1), c.video1 - back);
        EXPECT_EQ(player.shown(2), c.at2 - back);
        EXPECT_FLOAT_EQ(player.app().getTimeSlider()->getRangeValue(), c.main - back);
    }
}

}  // namespace
