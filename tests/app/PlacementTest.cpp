// Each picture is shown in its own proportions, centred in its place, and the
// places leave room for every panel inside the window, whatever the videos.
#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Player.h"
#include "gui/Canvas.h"

namespace {

using apptest::Player;

// Each parameterised case starts the player on two clips of chosen shapes, sizes the window, and
// checks the result against the app's own display width and height. A picture must keep its clip's
// proportions, touch its place in at least one direction and be centred in it, while the panels
// stay below the places and inside the window. Those checks are relative, so a layout that moved
// as a whole could still pass them. The plain test at the end therefore pins one layout to
// absolute numbers.
struct Shape {
    const char* name;
    int width, height;  // even sizes: the clips are 4:2:0
};
const Shape wide169{"16x9", 160, 90}, fourThree{"4x3", 120, 90}, fiveFour{"5x4", 120, 96},
    portrait{"9x16", 90, 160}, square{"1x1", 96, 96}, cinema{"239x100", 478, 200};

// Ten frames are enough because nothing is played here. The file name is built from the shape's
// name, so two shapes of different size must not share a name.
std::string clipOf(const Shape& shape) {
    return apptest::cachedClip(std::string("shape-") + shape.name + ".mp4", 10, shape.width,
                               shape.height);
}

struct PlacementCase {
    Shape video1, video2;
    int windowWidth, windowHeight;
};

// Gives names such as 16x9_5x4_1300x650. GoogleTest accepts only letters, digits and underscores
// here and needs each name to be unique, so a shape's name cannot hold a dot or a colon, and the
// window size tells apart two cases with the same pair of shapes.
std::string caseName(const PlacementCase& c) {
    return std::string(c.video1.name) + "_" + c.video2.name + "_" + std::to_string(c.windowWidth) +
           "x" + std::to_string(c.windowHeight);
}

// The suite prefix registers the parameterised tests as Shapes/Placement, so the plain TEST below
// can use the name Placement without sharing this fixture.
class Placement : public ::testing::TestWithParam<PlacementCase> {};

void expectInside(const kit::Rectangle& inner, float x, float y, float width, float height,
                  const std::string& what) {
    // Positions are float sums, so an edge that coincides with its limit may differ by rounding;
    // touching the limit counts as inside.
    const float slack = 0.01f;
    EXPECT_GE(inner.x, x - slack) << what;
    EXPECT_GE(inner.y, y - slack) << what;
    EXPECT_LE(inner.x + inner.width, x + width + slack) << what;
    EXPECT_LE(inner.y + inner.height, y + height + slack) << what;
}

TEST_P(Placement, EachPictureKeepsItsProportionsCentredInItsPlaceAndEveryPanelFits) {
    const PlacementCase& c = GetParam();
    Player player({{"a.mp4", clipOf(c.video1)}, {"b.mp4", clipOf(c.video2)}});
    // Taken before the resize, so it holds just what was printed while the player started.
    const std::string startLine = player.takeOutput();
    player.loop().windowResized(c.windowWidth, c.windowHeight);
    player.frames(2);
    const framepair::ComparisonApp& app = player.app();
    const float placeWidth = app.getDisplayWidth(), placeHeight = app.getDisplayHeight();
    // Place 1 starts at the 20 pixel margin and place 2 ten pixels after place 1 ends: with a
    // width of 570 that is 20 + 570 + 10 = 600.
    const float placeX[] = {20, placeWidth + 30};

    for (int video : {1, 2}) {
        const Shape& shape = video == 1 ? c.video1 : c.video2;
        const std::string what = "video " + std::to_string(video);
        const kit::Rectangle placed = (video == 1 ? app.getVideo1() : app.getVideo2()).placed;
        // The lookup goes by the top left corner, so a picture drawn anywhere else gives null and
        // ends the test before the dereference below.
        const kit::DrawCall* drawn = player.imageDrawnAt(placed.x, placed.y);
        ASSERT_NE(drawn, nullptr) << what;
        EXPECT_EQ(drawn->rect, placed) << what;
        EXPECT_EQ(player.shown(video), 0) << what;
        // Its own proportions, as large as its place allows...
        EXPECT_NEAR(placed.width / placed.height, static_cast<float>(shape.width) / shape.height,
                    1e-3)
            << what;
        // A 5:4 picture in a place of 570 x 320.625 fills the height and is 400.78 wide, while a
        // 16:9 one fills both directions, hence the "or".
        EXPECT_TRUE(std::abs(placed.width - placeWidth) < 0.01f ||
                    std::abs(placed.height - placeHeight) < 0.01f)
            << what << " fills its place one way";
        // ...centred in it.
        expectInside(placed, placeX[video - 1], 20, placeWidth, placeHeight, what);
        EXPECT_NEAR(placed.x + placed.width / 2, placeX[video - 1] + placeWidth / 2, 0.01f) << what;
        EXPECT_NEAR(placed.y + placed.height / 2, 20 + placeHeight / 2, 0.01f) << what;
    }
    // Every panel below the pictures and inside the window.
    const bool programsWindow = c.windowWidth == 1300 && c.windowHeight == 650;
    for (const char* name : {"video1", "video2", "main", "speed", "button"}) {
        const gui::Rect* r = app.panel(name)->bounds();
        const kit::Rectangle panel{r->absoluteX(), r->absoluteY(), r->width, r->height};
        expectInside(panel, 0, 0, static_cast<float>(c.windowWidth),
                     static_cast<float>(c.windowHeight), name);
        // Measured from the bottom of the place, not of the picture, which may be shorter than its
        // place.
        EXPECT_GE(panel.y, 20 + placeHeight) << name << " lies below the pictures";
    }
    // Unless the window changed, the start-up line gives video 1's picture as placed.
    if (programsWindow) {
        const kit::Rectangle placed = app.getVideo1().placed;
        // A stream's default format keeps six significant digits, so the expected text is built by
        // streaming the same floats rather than written out by hand.
        std::ostringstream expected;
        expected << placed.width << ", " << placed.height << "\n";
        EXPECT_EQ(startLine, expected.str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Placement,
    ::testing::Values(
        PlacementCase{wide169, wide169, 1300, 650}, PlacementCase{fourThree, wide169, 1300, 650},
        PlacementCase{wide169, fiveFour, 1300, 650}, PlacementCase{fiveFour, wide169, 1300, 650},
        PlacementCase{portrait, wide169, 1300, 650}, PlacementCase{wide169, portrait, 1300, 650},
        PlacementCase{square, square, 1300, 650}, PlacementCase{cinema, wide169, 1300, 650},
        PlacementCase{wide169, cinema, 1300, 650}, PlacementCase{portrait, square, 1000, 500},
        PlacementCase{wide169, wide169, 1000, 500}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return caseName(info.param); });

// For a 16:9 video 1 in the 1300 x 650 window nothing moves from where it always was.
TEST(Placement, ALandscapeVideoOneKeepsTheFamiliarLayout) {
    Player player({{"a.mp4", clipOf(wide169)}, {"b.mp4", clipOf(fiveFour)}});
    // 570 x 9 / 16 = 320.625. The whole output is compared, so any further line at start-up would
    // fail here.
    EXPECT_EQ(player.takeOutput(), "570, 320.625\n");
    player.frames();
    EXPECT_EQ(player.app().getVideo1().placed, (kit::Rectangle{20, 20, 570, 320.625f}));
    // At the full height of 320.625 a 5:4 picture is 400.78125 wide, which leaves 169.21875 of the
    // 570, half on each side: x is 684.609375. These values are exact in a float, so plain
    // equality holds.
    EXPECT_EQ(player.app().getVideo2().placed,
              (kit::Rectangle{600 + (570 - 400.78125f) / 2, 20, 400.78125f, 320.625f}));
    // The y values are the picture height plus 75, 125 or 200 with the fraction dropped: 320.625 +
    // 75 = 395.625 gives 395.
    const struct {
        const char* panel;
        float x, y;
    } expected[] = {{"video1", 10, 395},
                    {"video2", 600, 395},
                    {"main", 10, 445},
                    {"speed", 10, 520},
                    {"button", 500, 520}};
    for (const auto& e : expected) {
        EXPECT_EQ(player.app().panel(e.panel)->bounds()->x, e.x) << e.panel;
        EXPECT_EQ(player.app().panel(e.panel)->bounds()->y, e.y) << e.panel;
    }
}

}  // namespace
