// Time-locked play on pairs of different frame rates made here: the main timeline
// counts frames of the faster video, and each video shows the frame whose
// presentation interval holds the main time plus its offset. The frames expected
// are worked out from ffprobe's timestamps in whole numbers, so no rounding of
// the player's can hide in them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Player.h"
#include "Probe.h"
#include "app/lanes/SliderFrames.h"
#include "gui/Slider.h"

namespace {

using apptest::Player;
using testsupport::ProbedTimes;
using testsupport::probeFrameTimes;
using testsupport::Rational;

// The videos are named on the command line, not found in data/video/.
const std::vector<std::pair<std::string, std::string>> namedVideos;

const std::string x264 = "-c:v libx264 -preset veryfast -bf 2 -g 15 -pix_fmt yuv420p";

struct ClipRecipe {
    std::string name;
    int frames;
    double fps;
};

struct PairCase {
    const char* name;
    ClipRecipe video1, video2;
};

// 60 fps against a longer 30 fps encode; 25 against 29.97 (30000/1001); two of 30 fps in
// Matroska, whose millisecond timestamps (0, 33, 67, 100) are rounded.
const PairCase pairs[] = {
    {"60 against 30", {"source-60.mp4", 120, 60}, {"encode-30.mkv", 90, 30}},
    {"25 against 29.97", {"pal-25.mp4", 50, 25}, {"ntsc-29.97.mkv", 60, 30000.0 / 1001}},
    {"30 against 30 in Matroska", {"first-30.mkv", 60, 30}, {"second-30.mkv", 60, 30}},
};

/// One video of a pair: its clip and ffprobe's timestamps of it.
struct ProbedClip {
    std::string path;
    ProbedTimes times;
};

/// Where the main timeline put a video: at its frame `frame` when the main
/// timeline stood at main frame `mainFrame`.
struct Lock {
    int frame = 0, mainFrame = 0;
};

/// The frame a video shows at main frame n, from ffprobe's timestamps: the last
/// frame k with time(k) <= time(lock.frame) + (n - lock.mainFrame) main frames,
/// a main frame lasting 1 / mainRate. Whole numbers throughout: both sides are
/// multiplied by the time base's and the rate's denominators. A time base that holds
/// no whole number of steps a frame (Matroska's milliseconds at 30 fps) has rounded
/// timestamps: a frame stamped up to one step after the time still holds it (frame 2
/// at 67 ms holds 33 ms + 1/30 s).
int expectedFrame(const ProbedTimes& t, Rational mainRate, Lock lock, int n) {
    const auto& pts = t.pts;
    const int64_t scale = t.timeBase.num * mainRate.num;
    const bool rounded =
        (t.timeBase.den * t.frameRate.den) % (t.timeBase.num * t.frameRate.num) != 0;
    const int64_t limit = (pts[lock.frame] - pts[0]) * scale +
                          static_cast<int64_t>(n - lock.mainFrame) * mainRate.den * t.timeBase.den +
                          (rounded ? scale : 0);
    int frame = 0;
    for (std::size_t k = 0; k < pts.size(); ++k)
        if ((pts[k] - pts[0]) * scale <= limit) frame = static_cast<int>(k);
    return frame;
}

Rational faster(Rational a, Rational b) { return a.num * b.den >= b.num * a.den ? a : b; }

class TimeLocked : public ::testing::Test {
protected:
    testsupport::TempDir folder;

    std::optional<ProbedClip> make(const ClipRecipe& recipe) {
        const std::string path = folder.file(recipe.name);
        if (!testsupport::makeBarcodeClip(path, recipe.frames, 160, 90, recipe.fps, x264))
            return std::nullopt;
        const auto times = probeFrameTimes(path);
        if (!times || static_cast<int>(times->pts.size()) != recipe.frames) return std::nullopt;
        return ProbedClip{path, *times};
    }

    /// Checks what the player shows now against the frames expected at main frame n.
    static void expectFramesAt(Player& player, const ProbedClip& clip1, const ProbedClip& clip2,
                               Lock lock1, Lock lock2, int n, const std::string& when) {
        const Rational rate = faster(clip1.times.frameRate, clip2.times.frameRate);
        const int frame1 = expectedFrame(clip1.times, rate, lock1, n);
        const int frame2 = expectedFrame(clip2.times, rate, lock2, n);
        framepair::ComparisonApp& app = player.app();
        EXPECT_EQ(player.shown(1), frame1) << when << ", main frame " << n;
        EXPECT_EQ(player.shown(2), frame2) << when << ", main frame " << n;
        // The sliders go on showing frame numbers.
        EXPECT_EQ(app.getVideo1().shownFrame(), frame1) << when << ", main frame " << n;
        EXPECT_EQ(app.getVideo2().shownFrame(), frame2) << when << ", main frame " << n;
    }
};

TEST_F(TimeLocked, EachVideoShowsItsFrameAtTheMainTimeWhereverTheTimelineGoes) {
    for (const PairCase& pair : pairs) {
        SCOPED_TRACE(pair.name);
        const auto clip1 = make(pair.video1), clip2 = make(pair.video2);
        ASSERT_TRUE(clip1 && clip2);
        framepair::VideoChoice choice{clip1->path, clip2->path, {}};
        choice.timeLocked = true;
        Player player(namedVideos, choice);
        framepair::ComparisonApp& app = player.app();
        player.frames();
        ASSERT_TRUE(app.isTimeLocked());

        // The timeline is as long as the longer video, in frames of the faster one.
        const Rational rate = faster(clip1->times.frameRate, clip2->times.frameRate);
        const double longest =
            std::max(pair.video1.frames / pair.video1.fps, pair.video2.frames / pair.video2.fps);
        EXPECT_NEAR(app.getTimeSlider()->getMaximum(),
                    std::ceil(longest * rate.num / rate.den - 1e-6), 0.01);

        // Dragged (set and reported), including past the end of the shorter video and back.
        const Lock start{0, 0};
        for (int n : {1, 2, 3, 7, 30, 59, 61, 100, 119, 150, 170, 12, 0}) {
            if (n > app.getTimeSlider()->getMaximum()) continue;
            player.setAndReport(app.getTimeSlider(), static_cast<float>(n));
            player.frames();
            expectFramesAt(player, *clip1, *clip2, start, start, n, "set");
        }
        // Stepped with the keys; videos of the main rate move a frame each step, whatever
        // their container rounds.
        const bool oneRate = pair.video1.fps == pair.video2.fps;
        for (int n = 1; n <= 5; ++n) {
            player.key('d');
            player.frames();
            expectFramesAt(player, *clip1, *clip2, start, start, n, "d");
            if (oneRate) {
                EXPECT_EQ(player.shown(1), n) << "d to main frame " << n;
                EXPECT_EQ(player.shown(2), n) << "d to main frame " << n;
            }
        }
        player.key('a');
        player.frames();
        expectFramesAt(player, *clip1, *clip2, start, start, 4, "a");
    }
}

TEST_F(TimeLocked, MainPlayShowsEachVideosFrameAtTheMainTimeAtEverySpeed) {
    for (const PairCase& pair : pairs) {
        SCOPED_TRACE(pair.name);
        const auto clip1 = make(pair.video1), clip2 = make(pair.video2);
        ASSERT_TRUE(clip1 && clip2);
        framepair::VideoChoice choice{clip1->path, clip2->path, {}};
        choice.timeLocked = true;
        Player player(namedVideos, choice);
        framepair::ComparisonApp& app = player.app();
        player.frames();

        const Lock start{0, 0};
        player.key(' ');
        ASSERT_TRUE(app.isMainPlaying());
        // Faster speeds step several main frames an update (frames read ahead included).
        for (int update = 0; update < 40; ++update) {
            if (update == 15 || update == 25) player.key('w');
            player.frames();
            const int n = framepair::frameAt(app.getTimeSlider()->getRangeValue());
            expectFramesAt(player, *clip1, *clip2, start, start, n, "playing");
        }
        player.key(' ');
        EXPECT_EQ(player.takeOutput().find("cannot read frame"), std::string::npos);
    }
}

TEST_F(TimeLocked, AnOffsetSetByAVideosSliderHoldsInTime) {
    const PairCase& pair = pairs[0];
    const auto clip1 = make(pair.video1), clip2 = make(pair.video2);
    ASSERT_TRUE(clip1 && clip2);
    // Video 2 starts 10 frames (a third of a second) ahead; the timeline at the earlier, 0.
    framepair::VideoChoice choice{clip1->path, clip2->path, std::make_pair(0, 10)};
    choice.timeLocked = true;
    Player player(namedVideos, choice);
    framepair::ComparisonApp& app = player.app();
    player.frames();
    expectFramesAt(player, *clip1, *clip2, {0, 0}, {10, 0}, 0, "at the start");
    for (int n : {1, 2, 9, 40}) {
        player.setAndReport(app.getTimeSlider(), static_cast<float>(n));
        player.frames();
        expectFramesAt(player, *clip1, *clip2, {0, 0}, {10, 0}, n, "with the start offset");
    }
    // Video 2 moved on its own to frame 5 while the timeline stands at 40: that is its
    // new offset, so it runs 35 main frames behind where it was.
    player.setAndReport(app.getVideo2().slider, 5);
    for (int n : {41, 42, 60, 39}) {
        player.setAndReport(app.getTimeSlider(), static_cast<float>(n));
        player.frames();
        expectFramesAt(player, *clip1, *clip2, {0, 0}, {5, 40}, n, "with the new offset");
    }
}

TEST_F(TimeLocked, TheTKeySwitchesBetweenFramesAndTimeWithoutMovingTheVideos) {
    const PairCase& pair = pairs[0];
    const auto clip1 = make(pair.video1), clip2 = make(pair.video2);
    ASSERT_TRUE(clip1 && clip2);
    Player player(namedVideos, framepair::VideoChoice{clip1->path, clip2->path, {}});
    framepair::ComparisonApp& app = player.app();
    player.frames();
    player.takeOutput();
    EXPECT_FALSE(app.isTimeLocked()) << "frame-locked unless asked";
    EXPECT_FLOAT_EQ(app.getTimeSlider()->getMaximum(), 120);

    for (int i = 0; i < 4; ++i) player.key('d');
    player.frames();
    EXPECT_EQ(player.shown(1), 4);
    EXPECT_EQ(player.shown(2), 4) << "frame-locked: both by the same number of frames";

    player.key('t');
    player.frames();
    EXPECT_TRUE(app.isTimeLocked());
    EXPECT_EQ(player.takeOutput(), "sync: time\n");
    EXPECT_EQ(player.shown(1), 4) << "switching moves nothing";
    EXPECT_EQ(player.shown(2), 4);
    EXPECT_FLOAT_EQ(app.getTimeSlider()->getMaximum(), 180) << "3 s of 60 fps main frames";
    for (int n = 5; n <= 8; ++n) {
        player.key('d');
        player.frames();
        expectFramesAt(player, *clip1, *clip2, {4, 4}, {4, 4}, n, "after t");
    }

    player.key('t');
    player.frames();
    EXPECT_FALSE(app.isTimeLocked());
    EXPECT_EQ(player.takeOutput(), "sync: frame\n");
    EXPECT_FLOAT_EQ(app.getTimeSlider()->getMaximum(), 120);
    const int shown1 = player.shown(1), shown2 = player.shown(2);
    player.key('d');
    player.frames();
    EXPECT_EQ(player.shown(1), shown1 + 1) << "frame-locked again";
    EXPECT_EQ(player.shown(2), shown2 + 1);
}

}  // namespace
