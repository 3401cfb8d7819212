// Any window from 800 x 500 up: every panel inside the window and clear of the
// others, every widget inside its panel, the sliders stretched over the same
// ranges, the pictures in their proportions; at 1300 x 650 everything where it
// always was; and smaller windows clip without failing.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Player.h"
#include "app/Speeds.h"
#include "gui/Canvas.h"
#include "gui/Radio.h"
#include "gui/Slider.h"

namespace {

using apptest::Player;

const char* const panelNames[] = {"video1", "video2", "main", "speed", "button"};

struct Box {
    float x = 0, y = 0, width = 0, height = 0;
    float right() const { return x + width; }
    float bottom() const { return y + height; }
    bool operator==(const Box& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.x << ", " << b.y << ", " << b.width << " x " << b.height << ")";
}

Box boxOf(const gui::Rect& r) { return {r.absoluteX(), r.absoluteY(), r.width, r.height}; }
Box boxOf(const kit::Rectangle& r) { return {r.x, r.y, r.width, r.height}; }

bool overlap(const Box& a, const Box& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

bool within(const Box& inner, const Box& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

// As the canvas draws a widget: strictly inside it.
bool strictlyWithin(const Box& inner, const Box& outer) {
    return inner.x > outer.x && inner.y > outer.y && inner.right() < outer.right() &&
           inner.bottom() < outer.bottom();
}

struct Shape {
    const char* name;
    int width, height;  // even sizes: the clips are 4:2:0
};
const Shape wide169{"16x9", 160, 90}, fourThree{"4x3", 120, 90}, portrait{"9x16", 90, 160},
    cinema{"239x100", 478, 200};
constexpr int clipFrames = 10;

std::string clipOf(const Shape& shape) {
    return apptest::cachedClip(std::string("shape-") + shape.name + ".mp4", clipFrames, shape.width,
                               shape.height);
}

struct Size {
    int width, height;
};

std::string sizeName(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

void resize(Player& player, Size size) {
    player.loop().windowResized(size.width, size.height);
    player.frames(2);
}

gui::Slider* sliderOf(const framepair::ComparisonApp& app, int video) {
    return (video == 1 ? app.getVideo1() : app.getVideo2()).slider;
}

/// Every panel inside the window and clear of the others, every visible widget
/// inside its panel (so the panel draws it), the help overlay inside the window.
void expectPanelsFit(const framepair::ComparisonApp& app, Size size, const std::string& what) {
    const Box window{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
    for (const char* name : panelNames) {
        const gui::Canvas* panel = app.panel(name);
        const Box box = boxOf(*panel->bounds());
        EXPECT_TRUE(within(box, window)) << what << ": panel " << name << " " << box;
        for (const char* other : panelNames) {
            if (std::string(other) <= name) continue;
            EXPECT_FALSE(overlap(box, boxOf(*app.panel(other)->bounds())))
                << what << ": panels " << name << " and " << other;
        }
        for (std::size_t i = 0; i < panel->widgetCount(); ++i) {
            const gui::Widget* widget = panel->widgetAt(i);
            if (!widget->isVisible()) continue;
            EXPECT_TRUE(strictlyWithin(boxOf(*widget->bounds()), box))
                << what << ": \"" << widget->getName() << "\" " << boxOf(*widget->bounds())
                << " in panel " << name << " " << box;
        }
    }
    const gui::Canvas* about = app.panel("about");
    const Box overlay = boxOf(*about->bounds());
    EXPECT_TRUE(within(overlay, window)) << what << ": the help overlay " << overlay;
    // ABOUT, which closes it, stays in sight.
    EXPECT_FALSE(overlap(overlay, boxOf(*app.panel("button")->bounds())))
        << what << ": the help overlay over the buttons";
    for (std::size_t i = 0; i < about->widgetCount(); ++i) {
        if (!about->widgetAt(i)->isVisible()) continue;
        EXPECT_TRUE(strictlyWithin(boxOf(*about->widgetAt(i)->bounds()), overlay))
            << what << ": the help picture";
    }
}

// ---------------------------------------------------------------------------
// The table of window sizes, for pictures of several proportions.

struct SizeCase {
    Shape video1, video2;
    Size size;
};

class WindowSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSize, PanelsFitSlidersStretchOverTheirRangesAndPicturesKeepTheirProportions) {
    const SizeCase& c = GetParam();
    Player player({{"a.mp4", clipOf(c.video1)}, {"b.mp4", clipOf(c.video2)}});
    player.frames();
    framepair::ComparisonApp& app = player.app();
    // Values set before the window changes stay through it.
    player.setAndReport(sliderOf(app, 1), 7);
    player.frames();
    const float timeValue = app.getTimeSlider()->getRangeValue();
    resize(player, c.size);

    expectPanelsFit(app, c.size, sizeName(c.size));
    const Box window{0, 0, static_cast<float>(c.size.width), static_cast<float>(c.size.height)};
    const float placeWidth = app.getDisplayWidth(), placeBottom = 20 + app.getDisplayHeight();
    const float placeX[] = {20, placeWidth + 30};
    for (int video : {1, 2}) {
        SCOPED_TRACE("video " + std::to_string(video));
        const Shape& shape = video == 1 ? c.video1 : c.video2;
        const framepair::VideoLane& lane = video == 1 ? app.getVideo1() : app.getVideo2();
        const Box picture = boxOf(lane.placed);
        EXPECT_TRUE(within(picture, window)) << picture;
        EXPECT_NEAR(picture.width / picture.height, static_cast<float>(shape.width) / shape.height,
                    1e-3);
        ASSERT_NE(player.imageDrawnAt(lane.placed.x, lane.placed.y), nullptr);
        // The slider keeps its range and value, and lies under its own picture.
        const gui::Slider* slider = lane.slider;
        EXPECT_EQ(slider->getMinimum(), 0);
        EXPECT_EQ(slider->getMaximum(), clipFrames);
        EXPECT_EQ(slider->getRangeValue(), video == 1 ? 7 : 0);
        const Box track = boxOf(*slider->bounds());
        EXPECT_GE(track.x, placeX[video - 1]) << track;
        EXPECT_LE(track.right(), placeX[video - 1] + placeWidth) << track;
    }
    EXPECT_FALSE(overlap(boxOf(app.getVideo1().placed), boxOf(app.getVideo2().placed)));
    for (const char* name : panelNames)
        EXPECT_GE(app.panel(name)->bounds()->absoluteY(), placeBottom) << name;
    const gui::Slider* time = app.getTimeSlider();
    EXPECT_EQ(time->getMinimum(), 0);
    EXPECT_EQ(time->getMaximum(), clipFrames);
    EXPECT_EQ(time->getRangeValue(), timeValue);
    // The time slider spans both videos' sliders.
    EXPECT_LE(time->bounds()->absoluteX(), sliderOf(app, 1)->bounds()->absoluteX());
    EXPECT_EQ(boxOf(*time->bounds()).right(), boxOf(*sliderOf(app, 2)->bounds()).right());

    // A click on the middle of video 1's slider moves video 1, and only video 1.
    player.click(sliderOf(app, 1));
    player.frames(2);
    EXPECT_NEAR(sliderOf(app, 1)->getRangeValue(), clipFrames / 2.0f, 0.5f);
    EXPECT_EQ(sliderOf(app, 2)->getRangeValue(), 0);
    EXPECT_EQ(player.shown(2), 0);
}

const Size tableSizes[] = {{800, 500},  {801, 503},  {1000, 560},
                           {1280, 720}, {1300, 650}, {1920, 1080}};

std::vector<SizeCase> sizeCases() {
    std::vector<SizeCase> cases;
    for (Size size : tableSizes) {
        cases.push_back({wide169, wide169, size});
        cases.push_back({portrait, fourThree, size});  // a tall video 1 takes the height
        cases.push_back({cinema, portrait, size});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSize, ::testing::ValuesIn(sizeCases()),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return std::string(info.param.video1.name) + "_" +
                                    info.param.video2.name + "_" + sizeName(info.param.size);
                         });

// Every width from 800 to 1920 (in steps of 7) at low, odd and tall heights.
TEST(WindowSizes, EverySizeFromTheSmallestUpFits) {
    for (const Shape& first : {wide169, portrait}) {
        Player player({{"a.mp4", clipOf(first)}, {"b.mp4", clipOf(wide169)}});
        for (int width = 800; width <= 1920; width += 7)
            for (int height : {500, 503, 561, 650, 1080}) {
                resize(player, {width, height});
                ASSERT_EQ(player.app().getDisplayWidth(), width / 2 - 80) << "the layout follows";
                expectPanelsFit(player.app(), {width, height},
                                std::string(first.name) + " " + sizeName({width, height}));
                if (::testing::Test::HasFailure()) return;
            }
    }
}

// ---------------------------------------------------------------------------
// At 1300 x 650 every panel, every widget and both pictures are where they were
// before the window could be any size.

struct Placed {
    const char* panel;
    const char* widget;
    Box box;
};

// Recorded from the player as it was (16:9 videos). The panels' corners and
// every widget are unchanged; two panels are now fitted around their widgets:
// the video panels were 600 x 100 (each reached 10 pixels into the other and
// 50 into the main panel) and the button panel 500 x 30. Their backs are the
// window's own grey, so nothing drawn changed.
const Placed placedAt1300x650[] = {
    {"video1", "", {10, 395, 536, 34}},
    {"video1", "PLAY_MAIN_BT1 LABEL", {40, 403, 125, 10}},
    {"video1", "PLAY_MAIN_BT1", {14, 399, 22, 18}},
    {"video1", "VIDEO 1:  LABEL", {42, 417, 95, 8}},
    {"video1", "VIDEO 1: ", {42, 399, 500, 16}},
    {"video2", "", {600, 395, 536, 34}},
    {"video2", "PLAY_MAIN_BT2 LABEL", {630, 403, 125, 10}},
    {"video2", "PLAY_MAIN_BT2", {604, 399, 22, 18}},
    {"video2", "VIDEO 2:  LABEL", {632, 417, 95, 8}},
    {"video2", "VIDEO 2: ", {632, 399, 500, 16}},
    {"main", "", {10, 445, 1126, 57}},
    {"main", "GUI_SPACER", {14, 449, 1112, 1}},
    {"main", "MAIN CONTROL", {14, 456, 122, 10}},
    {"main", "PLAY_MAIN_BT LABEL", {40, 476, 116, 10}},
    {"main", "PLAY_MAIN_BT", {14, 472, 22, 18}},
    {"main", "TIME:  LABEL", {42, 490, 75, 8}},
    {"main", "TIME: ", {42, 472, 1090, 16}},
    {"speed", "", {10, 520, 450, 30}},
    {"speed", "0.25x", {14, 524, 16, 16}},
    {"speed", "0.25x LABEL", {34, 528, 35, 8}},
    {"speed", "0.5x", {75, 524, 16, 16}},
    {"speed", "0.5x LABEL", {95, 528, 27, 8}},
    {"speed", "1.0x", {128, 524, 16, 16}},
    {"speed", "1.0x LABEL", {148, 528, 26, 8}},
    {"speed", "2.0x", {180, 524, 16, 16}},
    {"speed", "2.0x LABEL", {200, 528, 27, 8}},
    {"speed", "3.0x", {233, 524, 16, 16}},
    {"speed", "3.0x LABEL", {253, 528, 27, 8}},
    {"speed", "5.0x", {286, 524, 16, 16}},
    {"speed", "5.0x LABEL", {306, 528, 27, 8}},
    {"speed", "8.0x", {339, 524, 16, 16}},
    {"speed", "8.0x LABEL", {359, 528, 27, 8}},
    {"speed", "10.0x", {392, 524, 16, 16}},
    {"speed", "10.0x LABEL", {412, 528, 34, 8}},
    {"speed", "RADIO", {14, 524, 436, 18}},
    {"button", "", {500, 520, 304, 26}},
    {"button", "ABOUT LABEL", {548, 528, 55, 10}},
    {"button", "ABOUT", {504, 524, 145, 18}},
    {"button", "EXPORT FRAME LABEL", {665, 528, 123, 10}},
    {"button", "EXPORT FRAME", {655, 524, 145, 18}},
    {"about", "", {10, 10, 1260, 500}},
    {"about", " LABEL", {14, 496, 0, 8}},
    {"about", "", {14, 14, 800, 480}},
};

void expectTheFamiliarLayout(const framepair::ComparisonApp& app, const std::string& what) {
    EXPECT_EQ(boxOf(app.getVideo1().placed), (Box{20, 20, 570, 320.625f})) << what;
    EXPECT_EQ(boxOf(app.getVideo2().placed), (Box{600, 20, 570, 320.625f})) << what;
    std::size_t widgetsSeen = 0;
    std::string panelName;
    for (const Placed& p : placedAt1300x650) {
        const gui::Canvas* panel = app.panel(p.panel);
        if (p.panel != panelName) {
            panelName = p.panel;
            // The panel itself first, then its widgets in the order they were made.
            EXPECT_EQ(boxOf(*panel->bounds()), p.box) << what << ": panel " << p.panel;
            widgetsSeen = 0;
            continue;
        }
        ASSERT_LT(widgetsSeen, panel->widgetCount()) << what << ": " << p.panel;
        const gui::Widget* widget = panel->widgetAt(widgetsSeen++);
        EXPECT_EQ(widget->getName(), p.widget) << what << ": " << p.panel;
        EXPECT_EQ(boxOf(*widget->bounds()), p.box)
            << what << ": \"" << p.widget << "\" on " << p.panel;
    }
}

TEST(WindowSizes, At1300x650EverythingIsWhereItAlwaysWas) {
    Player player({{"a.mp4", apptest::clips().frames100}, {"b.mp4", apptest::clips().frames150}});
    player.frames(2);
    expectTheFamiliarLayout(player.app(), "at start");
    for (const char* name : {"video1", "video2", "main", "speed", "button", "about"})
        EXPECT_EQ(player.app().panel(name)->widgetCount(),
                  static_cast<std::size_t>(std::count_if(
                      std::begin(placedAt1300x650), std::end(placedAt1300x650),
                      [&](const Placed& p) { return p.panel == std::string(name); })) -
                      1)
            << name;
}

// ---------------------------------------------------------------------------
// Smaller than 800 x 500: nothing fails, the pictures keep their proportions, and
// the window made large again has the familiar layout back.

TEST(WindowSizes, SmallerWindowsClipWithoutFailingAndTheLayoutComesBack) {
    Player player({{"a.mp4", apptest::clips().frames100}, {"b.mp4", apptest::clips().frames150}});
    player.frames();
    for (Size size : {Size{799, 499}, Size{640, 480}, Size{400, 300}, Size{200, 120}, Size{100, 50},
                      Size{1, 1}, Size{0, 0}}) {
        SCOPED_TRACE(sizeName(size));
        resize(player, size);
        const framepair::ComparisonApp& app = player.app();
        EXPECT_GT(app.getDisplayWidth(), 0);
        EXPECT_GT(app.getDisplayHeight(), 0);
        for (int video : {1, 2}) {
            const kit::Rectangle placed = (video == 1 ? app.getVideo1() : app.getVideo2()).placed;
            EXPECT_TRUE(std::isfinite(placed.width) && placed.width > 0);
            EXPECT_NEAR(placed.width / placed.height, 16.0f / 9, 1e-3);
            EXPECT_NE(player.imageDrawnAt(placed.x, placed.y), nullptr);
            EXPECT_GT(sliderOf(app, video)->bounds()->width, 0);
        }
        // The keys and a click still work.
        player.key('d');
        player.click(sliderOf(app, 1));
        player.frames();
    }
    // Back to the programme's own window.
    player.setAndReport(player.app().getTimeSlider(), 0);
    player.setAndReport(sliderOf(player.app(), 1), 0);
    player.setAndReport(sliderOf(player.app(), 2), 0);
    resize(player, {1300, 650});
    expectTheFamiliarLayout(player.app(), "back at 1300 x 650");
}

// Narrower still, the buttons move below the speeds, and then the speeds wrap
// onto rows: still inside the window, clear of each other, and working.
TEST(WindowSizes, NarrowWindowsWrapTheButtonsAndThenTheSpeeds) {
    Player player({{"a.mp4", apptest::clips().frames100}, {"b.mp4", apptest::clips().frames150}});
    player.frames();
    framepair::ComparisonApp& app = player.app();
    auto* radio = dynamic_cast<gui::Radio*>(player.widget("speed", "RADIO"));
    ASSERT_NE(radio, nullptr);
    auto box = [&](const char* name) { return boxOf(*app.panel(name)->bounds()); };

    resize(player, {700, 560});
    expectPanelsFit(app, {700, 560}, "700x560");
    EXPECT_GE(box("button").y, box("speed").bottom()) << "the buttons below the speeds";
    EXPECT_EQ(radio->getColumns(), 8);

    resize(player, {420, 600});
    expectPanelsFit(app, {420, 600}, "420x600");
    EXPECT_LT(radio->getColumns(), 8);
    EXPECT_GT(box("speed").height, 30) << "more than one row of speeds";
    player.click("speed", "10.0x");
    player.frames();
    EXPECT_EQ(app.getSpeedStep(), framepair::findSpeed("10.0x")->framesPerStep);
    player.click("button", "ABOUT");
    player.frames();
    EXPECT_TRUE(app.panel("about")->isVisible());
    expectPanelsFit(app, {420, 600}, "420x600 with the help shown");

    resize(player, {1300, 650});
    EXPECT_EQ(radio->getColumns(), 8);
    EXPECT_EQ(box("speed"), (Box{10, 520, 450, 30}));
    EXPECT_EQ(box("button"), (Box{500, 520, 304, 26}));
}

}  // namespace
