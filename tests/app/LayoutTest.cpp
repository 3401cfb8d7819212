// The layout as a function of the window: where the bottom row wraps, what
// stretches, and that any size, however small, gives a finite layout.
#include <cmath>

#include <gtest/gtest.h>

#include "app/player/Layout.h"

namespace {

using framepair::layoutFor;
using framepair::PanelContent;

// Aspect ratio as width over height: 16:9 is about 1.78. The tall pictures further down use 9/16,
// so the larger number is always the flatter picture.
constexpr float wide = 16.0f / 9;

// The buttons want x = 500 but must end 10 before the window's right edge, so x is the smaller of
// 500 and width - 10 - 304. At 813 that gives 499, at 784 it gives 470. At 783 it would be 469,
// closer than 10 to the speeds, so the row wraps and the buttons go to the left margin, x = 10.
TEST(Layout, TheButtonsStayBesideTheSpeedsWhileTheyFitThenMoveBelowThem) {
    const PanelContent content;  // speeds 436 + 14 wide, buttons 304 wide
    struct Case {
        int width;
        float buttonX;
        bool below;
    } cases[] = {
        {1920, 500, false}, {1300, 500, false}, {814, 500, false},  // as far right as ever
        {813, 499, false},  {800, 486, false},  {784, 470, false},  // as far left as needed
        {783, 10, true},    {640, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const framepair::Layout layout = layoutFor(c.width, 650, wide, wide, content);
        EXPECT_EQ(layout.buttonPanel.x, c.buttonX);
        EXPECT_EQ(layout.speedColumns, content.speeds);
        if (c.below) {
            EXPECT_EQ(layout.buttonPanel.y, layout.speedPanel.y + layout.speedPanelHeight + 5);
        } else {
            EXPECT_EQ(layout.buttonPanel.y, layout.speedPanel.y);
            EXPECT_GE(layout.buttonPanel.x, layout.speedPanel.x + layout.speedPanelWidth + 10);
        }
        // The small tolerance absorbs float rounding in the sum.
        EXPECT_LE(layout.buttonPanel.x + content.buttonPanelWidth, c.width - 10 + 1e-3);
    }
}

// Widths 784 and 783 sit on either side of the wrap. A 9:16 picture 784 / 2 - 80 = 312 wide would
// be about 555 high, more than a 560 high window leaves over, so here the height limits the
// picture and the wrapped row has to be taken out of it.
TEST(Layout, ATallVideoLeavesRoomForTheRowThatWrapped) {
    const PanelContent content;
    const float tall = 9.0f / 16;
    const framepair::Layout beside = layoutFor(784, 560, tall, wide, content);
    const framepair::Layout below = layoutFor(783, 560, tall, wide, content);
    EXPECT_EQ(beside.displayHeight, 560 - framepair::panelsHeight);
    EXPECT_EQ(below.displayHeight, beside.displayHeight - content.buttonPanelHeight - 5);
    EXPECT_LE(below.buttonPanel.y + content.buttonPanelHeight, 560 - 10);
}

TEST(Layout, SpeedsWrapOntoRowsNoWiderThanTheWindow) {
    const PanelContent content;
    struct Case {
        int width, columns;
    } cases[] = {{470, 8}, {469, 7}, {400, 6}, {200, 2}, {50, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const framepair::Layout layout = layoutFor(c.width, 650, wide, wide, content);
        EXPECT_EQ(layout.speedColumns, c.columns);
        // Division rounded up: 8 speeds in 7 columns give (8 + 7 - 1) / 7 = 2 rows.
        const int rows = (content.speeds + c.columns - 1) / c.columns;
        EXPECT_EQ(layout.speedPanelHeight, rows * content.speedHeight + 10);
        // A single column cannot be split further, so at width 50 it may be wider than the window.
        if (c.columns > 1) {
            EXPECT_LE(layout.speedPanel.x + layout.speedPanelWidth, c.width - 10);
        }
    }
}

// Each place gets half the window less 80, and its slider 70 less again: at 1300 that is 570 and
// 500.
TEST(Layout, TheSlidersStretchWithThePlaces) {
    for (int width : {800, 1000, 1300, 1920, 2560}) {
        SCOPED_TRACE(width);
        const framepair::Layout layout = layoutFor(width, 900, wide, wide);
        EXPECT_EQ(layout.displayWidth, width / 2 - 80);
        EXPECT_EQ(layout.positionSliderWidth, layout.displayWidth - 70);
        // From under video 1's slider to the end of video 2's.
        EXPECT_EQ(layout.mainPanel.x + layout.timeSliderWidth,
                  layout.video2Panel.x + layout.positionSliderWidth);
        EXPECT_EQ(layout.mainRuleWidth, layout.timeSliderWidth + 22);
    }
    const framepair::Layout familiar = layoutFor(1300, 650, wide, wide);
    EXPECT_EQ(familiar.positionSliderWidth, 500);
    EXPECT_EQ(familiar.timeSliderWidth, 1090);
    EXPECT_EQ(familiar.mainRuleWidth, 1112);
}

// Half the width less 80 reaches zero at 160 and is negative below it, and the slider formula is
// still 0 at 300, so lower limits have to take over at these sizes.
TEST(Layout, AnySizeGivesAFiniteLayout) {
    for (int width : {0, 1, 7, 100, 159, 160, 161, 300})
        for (int height : {0, 1, 9, 100, 240, 250}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            const framepair::Layout layout = layoutFor(width, height, 9.0f / 16, 239.0f / 100);
            for (const kit::Rectangle& r : {layout.picture1, layout.picture2, layout.aboutPanel}) {
                EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
                EXPECT_GT(r.width, 0);
                EXPECT_GT(r.height, 0);
            }
            EXPECT_GT(layout.positionSliderWidth, 16) << "stays a horizontal slider";
            EXPECT_GT(layout.timeSliderWidth, 16);
            EXPECT_GE(layout.speedColumns, 1);
        }
}

}  // namespace
