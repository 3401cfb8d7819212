/*
 * Runs the drawing functions against a renderer that records calls instead of drawing, then
 * compares the recorded rectangles, colours and modes with the expected ones. The fixture's tests
 * set style through free functions, draw, and read back either the recorder or the current style.
 * That style outlives a single test, so it is reset before each one. The later tests need no
 * renderer: they check how colours are built and compare difference pictures with a plain loop
 * over the same samples.
 */
#include "kit/Graphics.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "kit/RecordingRenderer.h"

namespace {

using kit::DrawCall;

class GraphicsTest : public ::testing::Test {
protected:
    // The style lives outside the fixture, so a colour or mode left by one test would otherwise
    // reach the next.
    void SetUp() override { kit::resetStyle(); }
    // Declared before the scope that refers to it: members are destroyed in reverse order, so the
    // recorder outlives that reference.
    kit::RecordingRenderer recorder;
    kit::ScopedRenderer scoped{recorder};
};

TEST_F(GraphicsTest, RectanglesUseTheCurrentColourFillModeAndLineWidth) {
    kit::setColor(kit::Color(10, 20, 30, 40));
    kit::noFill();
    kit::setLineWidth(3);
    kit::drawRect(1, 2, 30, 40);
    ASSERT_EQ(recorder.calls.size(), 1u);
    const DrawCall& c = recorder.calls[0];
    EXPECT_EQ(c.kind, DrawCall::Kind::rect);
    EXPECT_EQ(c.rect, (kit::Rectangle{1, 2, 30, 40}));
    EXPECT_EQ(c.color, kit::Color(10, 20, 30, 40));
    EXPECT_FALSE(c.filled);
    EXPECT_EQ(c.lineWidth, 3);
}

TEST_F(GraphicsTest, CentreModeTakesThePositionAsTheCentre) {
    kit::setRectMode(kit::RectMode::center);
    // Centre mode moves the corner back by half the size: 50 - 20/2 = 40 and 50 - 10/2 = 45. The
    // size stays as given.
    kit::drawRect(50, 50, 20, 10);
    kit::setRectMode(kit::RectMode::corner);
    kit::drawRect(50, 50, 20, 10);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].rect, (kit::Rectangle{40, 45, 20, 10}));
    EXPECT_EQ(recorder.calls[1].rect, (kit::Rectangle{50, 50, 20, 10}));
}

TEST_F(GraphicsTest, PopStyleRestoresWhatPushStyleSaved) {
    kit::setColor(kit::Color(1, 2, 3, 4));
    kit::fill();
    kit::pushStyle();
    kit::setColor(kit::Color(200, 200, 200, 200));
    kit::noFill();
    kit::setRectMode(kit::RectMode::center);
    kit::setLineWidth(5);
    kit::pushStyle();
    kit::setColor(kit::Color(9, 9, 9, 9));
    // Undoes only the inner push, so the colour set between the two pushes is current again.
    kit::popStyle();
    EXPECT_EQ(kit::currentStyle().color, kit::Color(200, 200, 200, 200));
    kit::popStyle();
    EXPECT_EQ(kit::currentStyle().color, kit::Color(1, 2, 3, 4));
    EXPECT_TRUE(kit::currentStyle().filled);
    EXPECT_EQ(kit::currentStyle().rectMode, kit::RectMode::corner);
    // This test never set the corner mode or the width 1 before the first push; both come from the
    // reset in SetUp.
    EXPECT_EQ(kit::currentStyle().lineWidth, 1.0f);
    kit::popStyle();  // an unbalanced pop changes nothing
    EXPECT_EQ(kit::currentStyle().color, kit::Color(1, 2, 3, 4));
}

TEST_F(GraphicsTest, BackgroundClearsAndSurvivesStylePops) {
    kit::pushStyle();
    kit::setBackground(kit::Color(50, 50, 50, 255));
    kit::popStyle();
    EXPECT_EQ(kit::getBackground(), kit::Color(50, 50, 50, 255));
    // Exactly one call: the push and the pop change state without drawing.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].kind, DrawCall::Kind::clear);
    EXPECT_EQ(recorder.calls[0].color, kit::Color(50, 50, 50, 255));
}

TEST(Color, TheThreeWaysToMakeAColour) {
    EXPECT_EQ(kit::Color(90, 100), kit::Color(90, 90, 90, 100));
    EXPECT_EQ(kit::Color(kit::Color(1, 2, 3, 4), 200), kit::Color(1, 2, 3, 200));
    // Components out of range are clamped, not wrapped: 300 becomes 255 and -5 becomes 0.
    EXPECT_EQ(kit::Color(300, -5, 255, 255), kit::Color(255, 0, 255, 255));
}

// The difference picture against the same computed value by value, for every layout, for
// rows whose bytes are and are not a multiple of the vector width, for a part of a larger
// picture (rows not contiguous), and for gains from none to beyond saturation.
TEST(DifferencePixels, IsTheAbsoluteDifferenceTimesTheGainAtMost255) {
    for (int channels : {1, 3, 4})
        for (int width : {1, 31, 32, 37, 570}) {
            cv::Mat a(9, width + 3, CV_8UC(channels)), b(9, width + 3, CV_8UC(channels));
            // The seed depends on the layout and width (3 channels, 37 wide gives 3037), so a
            // failing combination fails again with the same samples.
            cv::RNG random(static_cast<std::uint64_t>(channels * 1000 + width));
            random.fill(a, cv::RNG::UNIFORM, 0, 256);
            random.fill(b, cv::RNG::UNIFORM, 0, 256);
            a.at<std::uint8_t>(0, 0) = 255;  // the extremes both ways
            b.at<std::uint8_t>(0, 0) = 0;
            a.at<std::uint8_t>(1, 0) = 0;
            b.at<std::uint8_t>(1, 0) = 255;
            const cv::Rect part(1, 1, width, 8);
            for (int gain : {0, 1, 2, 3, 64, 255, 1000}) {
                cv::Mat out;
                kit::differencePixels(a(part), b(part), gain, out);
                // Size and type are asserted first because the loop below indexes the output by
                // the part's dimensions.
                ASSERT_EQ(out.size(), part.size());
                ASSERT_EQ(out.type(), a.type());
                int wrong = 0;
                for (int y = 0; y < part.height; ++y)
                    for (int x = 0; x < part.width * channels; ++x) {
                        const int first = a(part).ptr(y)[x], second = b(part).ptr(y)[x];
                        // Worked in int, so nothing wraps before the limit: a difference of 3 at
                        // gain 64 gives 192, while 4 gives 256 and is held at 255.
                        const int expected = std::min(255, std::abs(first - second) * gain);
                        wrong += out.ptr(y)[x] != expected;
                    }
                EXPECT_EQ(wrong, 0) << channels << " channels, " << width << " wide, gain " << gain;
            }
        }
}

TEST(DifferencePixels, PicturesThatCannotBeComparedGiveNoPicture) {
    // Starts with a picture in it, so the first check shows that the refusal emptied the output.
    cv::Mat out(2, 2, CV_8UC1, cv::Scalar(7));
    kit::differencePixels(cv::Mat(4, 4, CV_8UC3), cv::Mat(4, 5, CV_8UC3), 1, out);
    EXPECT_TRUE(out.empty());
    kit::differencePixels(cv::Mat(4, 4, CV_8UC3), cv::Mat(4, 4, CV_8UC1), 1, out);
    EXPECT_TRUE(out.empty());
    // Size and type agree here; the 16-bit depth alone is the reason for refusal.
    kit::differencePixels(cv::Mat(4, 4, CV_16UC1), cv::Mat(4, 4, CV_16UC1), 1, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
