// A video whose container does not list its frames is counted after its first frames
// show: the player starts with the count the file's duration suggests and its sliders
// take the exact count when it arrives.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Player.h"
#include "gui/Slider.h"
#include "video/VideoSource.h"

namespace {

using apptest::clips;
using apptest::Player;

TEST(SliderRange, SlidersTakeTheExactCountOnceTheVideoIsCounted) {
    // A truncated mkv: its header gives 200 frames, it holds about 100.
    testsupport::TempDir folder;
    const std::string whole = folder.file("whole.mkv");
    const std::string truncated = folder.file("truncated.mkv");
    ASSERT_TRUE(testsupport::makeBarcodeClip(whole, 200, 160, 90, 30,
                                             "-c:v libx264 -preset superfast -g 30 -crf 18"));
    std::filesystem::copy_file(whole, truncated);
    std::filesystem::resize_file(truncated, std::filesystem::file_size(whole) / 2);
    video::VideoSource counter;
    ASSERT_TRUE(counter.open(truncated));
    const float exact = static_cast<float>(counter.finalFrameCount());
    ASSERT_GT(exact, 50);
    ASSERT_LT(exact, 150);

    const struct {
        const char* title;
        std::string first, second;
        float longest;
    } cases[] = {
        {"longer than the other", truncated, clips().frames40, exact},
        {"shorter than the other", truncated, clips().frames150, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Player player({{"1.mkv", c.first}, {"2.mp4", c.second}});
        for (int frame = 0; frame < 3000 && player.app().getVideo1().frameCount != exact; ++frame) {
            player.frames();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(player.app().getVideo1().frameCount, exact);
        EXPECT_EQ(player.app().getVideo1().slider->getMaximum(), exact);
        EXPECT_EQ(player.app().getMaxFrameCount(), c.longest);
        EXPECT_EQ(player.app().getTimeSlider()->getMaximum(), c.longest);

        // The timeline works over the exact range: the last frame shows, and past it nothing.
        player.setAndReport(player.app().getTimeSlider(), exact - 1);
        player.frames();
        EXPECT_EQ(player.shown(1), static_cast<int>(exact) - 1);
    }
}

}  // namespace
