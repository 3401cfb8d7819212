// The quality strip ("m"): the PSNR of every pair along the main timeline, measured in
// the background, drawn above the time slider; "n" and "b" jump to the worst pair within
// 10 seconds. On a clip and a copy of it with three planted bad frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include "Player.h"
#include "app/measuring/QualityStrip.h"
#include "app/lanes/SliderFrames.h"
#include "gui/Canvas.h"
#include "gui/Rect.h"
#include "gui/Slider.h"
#include "metrics/FramePairs.h"
#include "metrics/Psnr.h"

namespace {

using framepair::QualityStrip;
using testsupport::runFfmpeg;
using testsupport::shellQuote;
using State = QualityStrip::Value::State;

// 400 frames at 30 frames/s (13.3 s), and its copy encoded again with frame 40 blurred,
// frame 120 half covered and frame 350 covered whole: 350 is the worst but lies more
// than 10 s after frame 0, 120 is the worst within them.
constexpr int frameCount = 400;
constexpr int mild = 40, bad = 120, worst = 350;

struct PlantedPair {
    std::string source, planted;
};

const PlantedPair& plantedPair() {
    static testsupport::TempDir dir;
    static const PlantedPair pair = [] {
        PlantedPair made{apptest::cachedClip("frames400.mp4", frameCount, 160, 90),
                         dir.file("planted.mp4")};
        const std::string filters = "boxblur=4:enable='eq(n," + std::to_string(mild) + ")'," +
                                    "drawbox=x=0:y=0:w=80:h=90:c=white:t=fill:enable='eq(n," +
                                    std::to_string(bad) + ")'," +
                                    "drawbox=x=0:y=0:w=160:h=90:c=white:t=fill:enable='eq(n," +
                                    std::to_string(worst) + ")'";
        EXPECT_TRUE(runFfmpeg("-i " + shellQuote(made.source) + " -vf " + shellQuote(filters) +
                              " -c:v libx264 -preset ultrafast -crf 18 -pix_fmt yuv420p " +
                              shellQuote(made.planted)));
        return made;
    }();
    return pair;
}

// The PSNR of video 1 frame f against video 2 frame f + offset, for every f both have,
// measured here without the player.
std::map<int, float> expectedPsnr(int offset) {
    metrics::FramePairs files;
    EXPECT_TRUE(files.open(plantedPair().source, plantedPair().planted)) << files.error();
    std::map<int, float> psnr;
    const int first1 = std::max(0, -offset);
    if (!files.seek(first1, first1 + offset)) return psnr;
    video::Planes planes1, planes2;
    int frame1 = 0, frame2 = 0;
    while (files.read(planes1, planes2, frame1, frame2) == metrics::FramePairs::Read::pair)
        psnr[frame1] = static_cast<float>(metrics::psnr(planes1, planes2).psnr);
    return psnr;
}

class QualityStripTest : public testing::Test {
protected:
    apptest::Player player{{{"a.mp4", plantedPair().source}, {"b.mp4", plantedPair().planted}}};
    framepair::ComparisonApp& app = player.app();

    void SetUp() override {
        player.takeOutput();
        player.frames();
    }

    // Runs frames until the strip has measured every pair (at most a minute).
    std::vector<QualityStrip::Value> completeStrip() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            player.frames();
            if (app.getStrip() && !app.getStrip()->running()) return app.getStrip()->values();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the strip was not complete within a minute";
        return {};
    }

    // The strip holds the PSNR of video 1 frame p + shift1 against video 2 frame
    // p + shift2 at every position p where both videos have a frame, and no value elsewhere.
    void expectStripOfPairs(const std::vector<QualityStrip::Value>& values, int shift1,
                            int shift2) {
        const std::map<int, float> expected = expectedPsnr(shift2 - shift1);
        ASSERT_EQ(values.size(), static_cast<std::size_t>(frameCount + 1));
        for (int p = 0; p <= frameCount; ++p) {
            const auto found = expected.find(p + shift1);
            if (found == expected.end()) {
                EXPECT_EQ(values[p].state, State::noPair) << "position " << p;
                continue;
            }
            ASSERT_EQ(values[p].state, State::measured) << "position " << p;
            EXPECT_FLOAT_EQ(values[p].psnr, found->second) << "position " << p;
        }
    }

    int timePosition() const { return framepair::frameAt(app.getTimeSlider()->getRangeValue()); }
};

TEST_F(QualityStripTest, measuresEveryPairAtTheOffsetAndAgainWhenAVideoMovesAlone) {
    player.key('m');
    std::vector<QualityStrip::Value> values = completeStrip();
    expectStripOfPairs(values, 0, 0);
    // The planted frames are the three lowest, the whole white frame lowest of all.
    std::vector<int> byValue;
    for (int p = 0; p < frameCount; ++p) byValue.push_back(p);
    std::sort(byValue.begin(), byValue.end(),
              [&](int a, int b) { return values[a].psnr < values[b].psnr; });
    EXPECT_EQ(byValue[0], worst);
    EXPECT_EQ(byValue[1], bad);
    EXPECT_EQ(byValue[2], mild);

    // Video 2 moved on alone by 5 frames: the strip starts again with the new pairs.
    player.setAndReport(app.getVideo2().slider, 5);
    player.frames();
    EXPECT_TRUE(app.getStrip()->running());
    expectStripOfPairs(completeStrip(), 0, 5);

    // The time slider keeps the offset: nothing is measured again.
    player.setAndReport(app.getTimeSlider(), 30);
    player.frames();
    EXPECT_FALSE(app.getStrip()->running());
    EXPECT_EQ(app.getVideo2().shownFrame(), 35);
    // Measured from anywhere on the timeline, position p still shows the same pair.
    player.setAndReport(app.getVideo1().slider, 40);  // video 1 alone: 10 frames on
    expectStripOfPairs(completeStrip(), 10, 5);
}

TEST_F(QualityStripTest, waitsWhileMainPlayRunsAndGoesOnAfter) {
    player.key(' ');  // at 1x
    player.frames();
    ASSERT_TRUE(app.isMainPlaying());
    ASSERT_EQ(app.getSpeedStep(), 1);
    player.key('m');
    auto measured = [&] {
        const std::vector<QualityStrip::Value> values = app.getStrip()->values();
        return std::count_if(values.begin(), values.end(), [](const QualityStrip::Value& v) {
            return v.state == State::measured;
        });
    };
    for (int i = 0; i < 20; ++i) {
        player.frames();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(measured(), 0);
    EXPECT_TRUE(app.getStrip()->running());
    // Paused, the strip measures every pair of the offset play kept.
    player.key(' ');
    expectStripOfPairs(completeStrip(), 0, 0);
}

TEST_F(QualityStripTest, nAndBJumpToTheWorstPairWithinTenSecondsKeepingTheOffset) {
    // Nothing measured yet: nothing moves, and a line says so.
    player.key('n');
    player.frames();
    EXPECT_EQ(timePosition(), 0);
    EXPECT_EQ(player.takeOutput(), "strip: no PSNR measured yet in the next 10 s\n");

    // Both videos moved on alone by three frames, the time slider left at 0: position p
    // shows the pair (p + 3, p + 3), so the planted frames lie three before their numbers.
    constexpr int shift = 3;
    player.setAndReport(app.getVideo1().slider, shift);
    player.setAndReport(app.getVideo2().slider, shift);
    player.key('m');
    completeStrip();
    const struct {
        char key;
        int landsOn;  // the frame both videos show
    } jumps[] = {
        {'n', bad},    // 350 lies beyond 10 s (300 frames) of the start
        {'n', worst},  // within 10 s of 120
        {'b', bad},    // 40 lies more than 10 s before 350
        {'b', mild},
    };
    for (const auto& jump : jumps) {
        player.key(jump.key);
        player.frames();
        EXPECT_EQ(timePosition(), jump.landsOn - shift) << jump.key;
        EXPECT_EQ(app.getVideo1().shownFrame(), jump.landsOn) << jump.key;
        EXPECT_EQ(app.getVideo2().shownFrame(), jump.landsOn) << jump.key;
        EXPECT_EQ(player.shown(1), jump.landsOn);  // video 2's barcode is covered there
    }
    // The jumps kept the offset: nothing was measured again.
    EXPECT_FALSE(app.getStrip()->running());
    player.takeOutput();

    // At the start, nothing lies before; at the end, nothing after.
    player.setAndReport(app.getTimeSlider(), 0);
    player.key('b');
    EXPECT_EQ(timePosition(), 0);
    EXPECT_EQ(player.takeOutput(), "strip: no PSNR measured yet in the previous 10 s\n");
    player.setAndReport(app.getTimeSlider(), static_cast<float>(frameCount));
    player.takeOutput();
    player.key('n');
    EXPECT_EQ(timePosition(), frameCount);
    EXPECT_EQ(player.takeOutput(), "strip: no PSNR measured yet in the next 10 s\n");
}

TEST_F(QualityStripTest, isDrawnAboveTheTimeSliderLowerForALowerPsnrAndNotAtAllWhenOff) {
    const std::vector<kit::DrawCall> before = player.callsDrawn();
    player.key('m');
    completeStrip();
    player.frames();

    // Above the main panel (its title and the time slider uncovered), as wide as the time
    // slider's track, below the video sliders and their labels.
    const kit::Rectangle place = app.stripPlace();
    const gui::Rect* track = app.getTimeSlider()->bounds();
    EXPECT_FLOAT_EQ(place.x, track->absoluteX());
    EXPECT_FLOAT_EQ(place.width, track->width);
    EXPECT_LE(place.y + place.height, app.panel("main")->bounds()->absoluteY());
    EXPECT_GE(place.height, 16);
    EXPECT_LE(place.height, 24);
    for (const framepair::VideoLane* lane : {&app.getVideo1(), &app.getVideo2()}) {
        const gui::Rect* slider = lane->slider->paddedBounds();
        EXPECT_GE(place.y, slider->absoluteY() + slider->height);
    }

    // The strip's bars: the rectangles drawn after its background (a rectangle over the
    // whole strip) up to the marker of the current position (faint white, one pixel wide).
    std::vector<kit::Rectangle> bars;
    const std::vector<kit::DrawCall>& calls = player.callsDrawn();
    auto background = std::find_if(calls.begin(), calls.end(), [&](const kit::DrawCall& call) {
        return call.kind == kit::DrawCall::Kind::rect && call.rect.x == place.x &&
               call.rect.y == place.y && call.rect.width == place.width &&
               call.rect.height == place.height;
    });
    ASSERT_NE(background, calls.end());
    for (auto call = background + 1; call != calls.end(); ++call) {
        if (call->kind != kit::DrawCall::Kind::rect) continue;
        if (call->rect.width == 1 && call->color == kit::Color(255, 255, 255, 120)) break;
        bars.push_back(call->rect);
    }
    ASSERT_FALSE(bars.empty());
    for (const kit::Rectangle& bar : bars) {
        EXPECT_GE(bar.x, place.x);
        EXPECT_LE(bar.x + bar.width, place.x + place.width + 0.01f);
        EXPECT_GE(bar.y, place.y);
        EXPECT_FLOAT_EQ(bar.y + bar.height, place.y + place.height);  // standing on its foot
    }
    // The top of the bar at a position's point of the strip.
    auto barTopAt = [&](int position) {
        const float x = place.x + place.width * position / frameCount;
        for (const kit::Rectangle& bar : bars)
            if (bar.x <= x && x < bar.x + bar.width) return bar.y;
        return -1.0f;
    };
    const float normal = barTopAt(200), low = barTopAt(bad), lowest = barTopAt(worst);
    ASSERT_GE(normal, place.y);
    EXPECT_GT(low, normal);
    EXPECT_GT(lowest, low);
    EXPECT_LE(lowest, place.y + place.height);

    // "m" off: the frame draws exactly what it drew before "m" was ever pressed.
    player.key('m');
    player.frames();
    const std::vector<kit::DrawCall>& after = player.callsDrawn();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].kind, before[i].kind) << i;
        EXPECT_EQ(after[i].rect.x, before[i].rect.x) << i;
        EXPECT_EQ(after[i].rect.y, before[i].rect.y) << i;
        EXPECT_EQ(after[i].text, before[i].text) << i;
    }
}

// In time-locked play each position holds the pair the videos show with the time
// slider there (60 frames/s against 30: each frame of the slower one serves two positions).
TEST(QualityStripTimeLocked, holdsThePairTheVideosShowAtEachPosition) {
    testsupport::TempDir dir;
    const std::string fast = dir.file("fast.mp4"), slow = dir.file("slow.mp4");
    ASSERT_TRUE(testsupport::makeBarcodeClip(fast, 120, 160, 90, 60));
    ASSERT_TRUE(testsupport::makeBarcodeClip(slow, 60, 160, 90, 30));
    framepair::VideoChoice choice;
    choice.path1 = fast;
    choice.path2 = slow;
    apptest::Player player(std::vector<std::pair<std::string, std::string>>{}, choice);
    framepair::ComparisonApp& app = player.app();
    player.frames();
    player.key('t');
    player.setAndReport(app.getVideo2().slider, 4);  // video 2 alone: 4 frames on
    player.key('m');
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((!app.getStrip() || app.getStrip()->running()) &&
           std::chrono::steady_clock::now() < deadline) {
        player.frames();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(app.getStrip()->running());
    const std::vector<QualityStrip::Value> values = app.getStrip()->values();
    ASSERT_EQ(values.size(), static_cast<std::size_t>(app.getTimeSlider()->getMaximum()) + 1);

    metrics::FramePairs files;
    ASSERT_TRUE(files.open(fast, slow)) << files.error();
    video::Planes planes1, planes2;
    for (int position : {0, 1, 2, 3, 37, 38, 90, 111}) {
        player.setAndReport(app.getTimeSlider(), static_cast<float>(position));
        const int frame1 = app.getVideo1().shownFrame(), frame2 = app.getVideo2().shownFrame();
        EXPECT_EQ(frame2, std::min(59, 4 + position / 2)) << position;
        ASSERT_EQ(files.readPair(frame1, frame2, planes1, planes2),
                  metrics::FramePairs::Read::pair);
        ASSERT_EQ(values[position].state, State::measured) << position;
        EXPECT_FLOAT_EQ(values[position].psnr,
                        static_cast<float>(metrics::psnr(planes1, planes2).psnr))
            << position;
    }
    // The time slider kept the offset: nothing was measured again.
    player.frames();
    EXPECT_FALSE(app.getStrip()->running());
}

}  // namespace
