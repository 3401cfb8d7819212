// "m": the PSNR and SSIM of the two frames on screen, drawn over the pictures and
// following the frames shown.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Player.h"
#include "app/measuring/MetricsReadout.h"
#include "gui/Slider.h"
#include "metrics/FramePairs.h"

namespace {

using apptest::clips;
using framepair::MetricsReadout;

// The readout of that pair, measured here on the same files without the player.
std::string expectedReadout(int frame1, int frame2) {
    metrics::FramePairs pairs;
    EXPECT_TRUE(pairs.open(clips().frames100, clips().frames150)) << pairs.error();
    EXPECT_TRUE(pairs.seek(frame1, frame2));
    video::Planes planes1, planes2;
    MetricsReadout::Reading reading;
    EXPECT_EQ(pairs.read(planes1, planes2, reading.frame1, reading.frame2),
              metrics::FramePairs::Read::pair);
    reading.psnr = metrics::psnr(planes1, planes2);
    reading.ssim = metrics::ssim(planes1, planes2);
    return framepair::readoutText(reading);
}

class MetricsReadoutTest : public apptest::TwoVideosTest {
protected:
    // The readout the frames draw once the helper has measured the pair shown (the
    // window goes on drawing meanwhile); "" when none is drawn within a few seconds.
    std::string readoutFor(int frame1, int frame2) {
        const std::string prefix =
            "frames " + std::to_string(frame1) + " / " + std::to_string(frame2) + " ";
        for (int i = 0; i < 500; ++i) {
            player.frames();
            for (const std::string& text : player.textsDrawn())
                if (text.rfind(prefix, 0) == 0) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
};

TEST_F(MetricsReadoutTest, showsTheMeasuresOfTheFramesOnScreenAndFollowsThem) {
    player.key('m');
    EXPECT_TRUE(app.isMetricsShown());
    EXPECT_EQ(readoutFor(0, 0), expectedReadout(0, 0));
    // Drawn over video 1's picture.
    const kit::Rectangle& picture = app.getVideo1().placed;
    const std::vector<kit::DrawCall> texts = player.textCalls();
    ASSERT_FALSE(texts.empty());
    EXPECT_GE(texts.front().x, picture.x);
    EXPECT_GE(texts.front().y, picture.y);
    EXPECT_LE(texts.front().y, picture.y + picture.height);

    // Video 2 moved on alone, then both stepped with "d".
    player.setAndReport(app.getVideo2().slider, 7);
    EXPECT_EQ(readoutFor(0, 7), expectedReadout(0, 7));
    player.key('d');
    EXPECT_EQ(readoutFor(1, 8), expectedReadout(1, 8));
    EXPECT_EQ(player.shown(1), 1);
    EXPECT_EQ(player.shown(2), 8);

    // "m" again hides it.
    player.key('m');
    player.frames();
    EXPECT_FALSE(app.isMetricsShown());
    for (const std::string& text : player.textsDrawn())
        EXPECT_EQ(text.find("PSNR"), std::string::npos) << text;
}

TEST(MetricsReadoutText, namesThePairAndPrintsEqualPicturesAsInfinite) {
    MetricsReadout::Reading reading;
    EXPECT_EQ(framepair::readoutText(reading), "PSNR: measuring...");
    reading.frame1 = 12;
    reading.frame2 = 15;
    reading.psnr.psnrY = 41.234;
    reading.psnr.psnr = 39.5;
    reading.ssim.all = 0.98765;
    EXPECT_EQ(framepair::readoutText(reading),
              "frames 12 / 15   PSNR Y 41.23 dB   PSNR 39.50 dB   SSIM 0.9877");
    reading.psnr.psnrY = reading.psnr.psnr = std::numeric_limits<double>::infinity();
    reading.ssim.all = 1;
    EXPECT_EQ(framepair::readoutText(reading),
              "frames 12 / 15   PSNR Y inf   PSNR inf   SSIM 1.0000");
}

// While main play runs the readout keeps the pair it measured last, and measures the pair
// shown as soon as play stops.
TEST_F(MetricsReadoutTest, waitsWhileMainPlayRunsAndMeasuresThePairWherePlayStops) {
    player.key('m');
    ASSERT_EQ(readoutFor(0, 0), expectedReadout(0, 0));
    player.key(' ');
    for (int i = 0; i < 20; ++i) {
        player.frames();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(app.isMainPlaying());
    EXPECT_EQ(app.getReadout()->latest().frame1, 0);
    EXPECT_FALSE(app.getReadout()->pending());
    player.key(' ');
    player.frames();
    const int stopped1 = player.shown(1), stopped2 = player.shown(2);
    ASSERT_GT(stopped1, 10);
    EXPECT_EQ(readoutFor(stopped1, stopped2), expectedReadout(stopped1, stopped2));
}

}  // namespace
