// The frame count a video source reports is the number of frames it delivers,
// whatever the container claims: the player sizes its sliders by it, and a
// count that is too large leaves the end of a slider on frames that never come.
// Opening does not wait for the count: a file whose container does not list its
// frames is usable at once with a count from its duration, then gets the exact one.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "BadFiles.h"
#include "Clips.h"
#include "video/InputFile.h"
#include "video/VideoSource.h"

namespace hardening {
namespace {

// Waits (up to 30 s) until the source's count is final.
bool waitUntilCountKnown(const video::VideoSource& source) {
    for (int waited = 0; waited < 30000 && !source.frameCountKnown(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return source.frameCountKnown();
}

struct CountCase {
    const char* name;
    std::function<std::string()> file;
    int framesMade;          // frames encoded (a cut file delivers fewer)
    bool listedInContainer;  // the container lists every frame: the count is final at opening
    bool cut;                // the file ends in the middle of a frame
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class FrameCount : public testing::TestWithParam<CountCase> {};

TEST_P(FrameCount, IsTheNumberOfFramesDelivered) {
    const CountCase& c = GetParam();
    const std::string path = c.file();
    ASSERT_FALSE(path.empty()) << "the test file could not be made";

    // What the file's header suggests, before any frame is read.
    video::InputFile input;
    ASSERT_TRUE(input.open(path));
    if (c.cut) {
        EXPECT_EQ(input.indexedFrameCount(), -1)
            << "a frame list reaching past the end is not trusted";
    }

    video::VideoSource source;
    ASSERT_TRUE(source.open(path));
    EXPECT_GE(source.frameCount(), 1) << "usable at once, whatever the index is doing";
    const bool finalAtOnce = source.frameCountKnown();
    const int countAtOnce = source.frameCount();
    if (c.listedInContainer) {
        EXPECT_TRUE(finalAtOnce);
        EXPECT_EQ(countAtOnce, c.framesMade);
    }
    ASSERT_TRUE(waitUntilCountKnown(source));

    cv::Mat picture;
    int delivered = 0;
    while (source.read(picture)) {
        ASSERT_EQ(testsupport::readBarcode(picture), delivered);
        ++delivered;
    }
    ASSERT_GT(delivered, 0);
    EXPECT_EQ(source.frameCount(), delivered);
    EXPECT_EQ(source.finalFrameCount(), delivered);
    if (finalAtOnce) {
        EXPECT_EQ(countAtOnce, delivered) << "the count given as final at opening";
    }
    if (c.cut) {
        EXPECT_LT(delivered, c.framesMade);
    } else {
        EXPECT_EQ(delivered, c.framesMade);
    }

    // The last frame counted can be shown.
    const int last = source.frameCount() - 1;
    ASSERT_TRUE(source.seek(last)) << "frame " << last;
    ASSERT_TRUE(source.read(picture)) << "frame " << last;
    EXPECT_EQ(testsupport::readBarcode(picture), last);
}

INSTANTIATE_TEST_SUITE_P(
    Video, FrameCount,
    testing::Values(CountCase{"Whole", files::goodClip, 60, true, false},
                    CountCase{"OneFrame", files::oneFrameClip, 1, true, false},
                    CountCase{"NoCountInMatroska", files::noCountMkv, 60, false, false},
                    CountCase{"NoCountInTransportStream", files::noCountTs, 60, false, false},
                    CountCase{"NoCountInWebm", files::noCountWebm, 60, false, false},
                    CountCase{"ContainerClaimsTooMany", files::wrongCountAvi, 60, false, false},
                    CountCase{"TruncatedMkv", files::truncatedMkv, 90, false, true},
                    CountCase{"TruncatedMp4IndexAtTheFront", files::truncatedMp4, 90, false, true}),
    [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

TEST(FrameCountOfNothing, NotOpenedIsZeroAndNeverFinal) {
    video::VideoSource source;
    EXPECT_EQ(source.frameCount(), 0);
    EXPECT_EQ(source.finalFrameCount(), 0);
    EXPECT_FALSE(source.frameCountKnown());
}

}  // namespace
}  // namespace hardening
