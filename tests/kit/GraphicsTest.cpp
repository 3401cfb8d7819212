/*
 * Checks the drawing calls and the style stack by what reaches a recording renderer, so no window
 * is needed. The current style and background belong to the kit rather than to a renderer object,
 * so each fixture test starts from a reset style. A test sets style values, draws, then reads the
 * recorded calls or the current style back. The colour constructors are checked without the
 * fixture.
 */
#include "kit/Graphics.h"

#include <gtest/gtest.h>

#include "kit/RecordingRenderer.h"

namespace {

using kit::DrawCall;

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override { kit::resetStyle(); }
    kit::RecordingRenderer recorder;
    // Declared after the recorder because members are built in order and destroyed in reverse: the
    // recorder outlives the scope that refers to it.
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
    kit::drawRect(50, 50, 20, 10);
    kit::setRectMode(kit::RectMode::corner);
    kit::drawRect(50, 50, 20, 10);
    ASSERT_EQ(recorder.calls.size(), 2u);
    // In centre mode half the size is taken off the position: 50 - 20/2 = 40 and 50 - 10/2 = 45.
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
    kit::popStyle();
    EXPECT_EQ(kit::currentStyle().color, kit::Color(200, 200, 200, 200));
    kit::popStyle();
    EXPECT_EQ(kit::currentStyle().color, kit::Color(1, 2, 3, 4));
    EXPECT_TRUE(kit::currentStyle().filled);
    EXPECT_EQ(kit::currentStyle().rectMode, kit::RectMode::corner);
    EXPECT_EQ(kit::currentStyle().lineWidth, 1.0f);
    kit::popStyle();  // an unbalanced pop changes nothing
    EXPECT_EQ(kit::currentStyle().color, kit::Color(1, 2, 3, 4));
}

TEST_F(GraphicsTest, BackgroundClearsAndSurvivesStylePops) {
    kit::pushStyle();
    kit::setBackground(kit::Color(50, 50, 50, 255));
    kit::popStyle();
    EXPECT_EQ(kit::getBackground(), kit::Color(50, 50, 50, 255));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].kind, DrawCall::Kind::clear);
    EXPECT_EQ(recorder.calls[0].color, kit::Color(50, 50, 50, 255));
}

TEST(Color, TheThreeWaysToMakeAColour) {
    EXPECT_EQ(kit::Color(90, 100), kit::Color(90, 90, 90, 100));
    EXPECT_EQ(kit::Color(kit::Color(1, 2, 3, 4), 200), kit::Color(1, 2, 3, 200));
    // Out-of-range channels are clamped, not wrapped: 300 becomes 255 and -5 becomes 0.
    EXPECT_EQ(kit::Color(300, -5, 255, 255), kit::Color(255, 0, 255, 255));
}

}  // namespace
