// Frame times: each frame's presentation time as its file's timestamps give it,
// counted from the first frame, and the frame shown at any time, checked against
// ffprobe's timestamps on clips of common and uncommon rates and time bases.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Clips.h"
#include "Probe.h"
#include "video/VideoSource.h"

namespace {

using testsupport::ProbedTimes;
using testsupport::probeFrameTimes;
using testsupport::TempDir;

struct TimeCase {
    std::string name;  // the container follows the extension
    int frames;
    double fps;
    std::string encoding;
};

const std::string x264 = "-c:v libx264 -preset veryfast -bf 2 -g 12 -pix_fmt yuv420p";

std::vector<TimeCase> timeCases() {
    return {
        {"60.mp4", 90, 60, x264},
        // Matroska keeps milliseconds: the times are rounded there, not frame / rate.
        {"30.mkv", 45, 30, x264},
        {"25.mp4", 40, 25, x264},
        {"29.97.mkv", 45, 30000.0 / 1001, x264},
        {"29.97.mp4", 45, 30000.0 / 1001, x264},
        // MPEG-TS starts its clock well after zero: times count from the first frame.
        {"59.94.ts", 60, 60000.0 / 1001, x264},
    };
}

double secondsOf(const ProbedTimes& probed, std::size_t frame) {
    return static_cast<double>(probed.pts[frame] - probed.pts[0]) * probed.timeBase.num /
           probed.timeBase.den;
}

// Each clip is made once and checked both ways: its times, and the frame at a time.
TEST(FrameTime, TimesAreTheFilesTimestampsAndEachTimeFindsTheFrameWhoseIntervalHoldsIt) {
    TempDir folder;
    for (const TimeCase& c : timeCases()) {
        SCOPED_TRACE(c.name);
        const std::string clip = folder.file(c.name);
        ASSERT_TRUE(testsupport::makeBarcodeClip(clip, c.frames, 160, 90, c.fps, c.encoding));
        const std::optional<ProbedTimes> probed = probeFrameTimes(clip);
        ASSERT_TRUE(probed);
        ASSERT_EQ(static_cast<int>(probed->pts.size()), c.frames);

        video::VideoSource source;
        ASSERT_TRUE(source.open(clip));
        ASSERT_EQ(source.finalFrameCount(), c.frames);
        EXPECT_NEAR(source.frameRate(),
                    static_cast<double>(probed->frameRate.num) / probed->frameRate.den, 1e-9);
        const int last = c.frames - 1;
        for (int k = 0; k <= last; ++k)
            ASSERT_NEAR(source.frameTime(k), secondsOf(*probed, k), 1e-9) << "frame " << k;
        EXPECT_TRUE(source.timesKnown());
        EXPECT_EQ(source.frameTime(-5), 0) << "clamped to the first frame";
        EXPECT_NEAR(source.frameTime(c.frames + 5), secondsOf(*probed, last), 1e-9);

        // A time base holding no whole number of steps a frame rounds the timestamps (to
        // milliseconds in Matroska): a frame stamped up to a step (at most a tenth of a
        // frame) after a time stands for a time before it, and holds it.
        const testsupport::Rational base = probed->timeBase, rate = probed->frameRate;
        const bool rounded = (base.den * rate.den) % (base.num * rate.num) != 0;
        const double step = static_cast<double>(base.num) / base.den;
        const double early = rounded ? std::min(step, 0.1 * rate.den / rate.num) : 0;
        for (int k = 0; k < last; ++k) {
            const double start = secondsOf(*probed, k), next = secondsOf(*probed, k + 1);
            EXPECT_EQ(source.frameAtTime(start), k) << "at the start of frame " << k;
            EXPECT_EQ(source.frameAtTime((start + next) / 2), k) << "inside frame " << k;
            EXPECT_EQ(source.frameAtTime(next - early - 1e-4), k) << "at the end of frame " << k;
            if (early > 1e-4) {
                EXPECT_EQ(source.frameAtTime(next - 1e-4), k + 1)
                    << "within a step of frame " << k + 1 << "'s rounded timestamp";
            }
        }
        EXPECT_EQ(source.frameAtTime(-1), 0) << "before the first frame";
        EXPECT_EQ(source.frameAtTime(secondsOf(*probed, last)), last);
        EXPECT_EQ(source.frameAtTime(secondsOf(*probed, last) + 60), last) << "after the end";
    }
}

}  // namespace
