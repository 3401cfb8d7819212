// The frame count a video source reports is the number of frames it delivers,
// whatever the container claims: the player sizes its sliders by it, and a
// count that is too large leaves the end of a slider on frames that never come.
#include <gtest/gtest.h>

#include <functional>

#include "BadFiles.h"
#include "Clips.h"
#include "video/VideoSource.h"

namespace hardening {
namespace {

struct CountCase {
    const char* name;
    std::function<std::string()> file;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class FrameCount : public testing::TestWithParam<CountCase> {};

TEST_P(FrameCount, IsTheNumberOfFramesDelivered) {
    const std::string path = GetParam().file();
    ASSERT_FALSE(path.empty()) << "the test file could not be made";
    video::VideoSource source;
    ASSERT_TRUE(source.open(path));
    const bool finalAtOnce = source.frameCountKnown();
    const int countAtOnce = source.frameCount();

    cv::Mat picture;
    int delivered = 0;
    while (source.read(picture)) {
        ASSERT_EQ(testsupport::readBarcode(picture), delivered);
        ++delivered;
    }
    ASSERT_GT(delivered, 0);
    EXPECT_EQ(source.frameCount(), delivered);
    if (finalAtOnce) {
        EXPECT_EQ(countAtOnce, delivered) << "the count given as final at opening";
    }

    // The last frame counted can be shown.
    const int last = source.frameCount() - 1;
    ASSERT_TRUE(source.seek(last)) << "frame " << last;
    ASSERT_TRUE(source.read(picture)) << "frame " << last;
    EXPECT_EQ(testsupport::readBarcode(picture), last);
}

INSTANTIATE_TEST_SUITE_P(
    Video, FrameCount,
    testing::Values(CountCase{"Whole", files::goodClip}, CountCase{"OneFrame", files::oneFrameClip},
                    CountCase{"NoCountInContainer", files::noCountMkv},
                    CountCase{"ContainerClaimsTooMany", files::wrongCountAvi},
                    CountCase{"TruncatedMkv", files::truncatedMkv},
                    CountCase{"TruncatedMp4IndexAtTheFront", files::truncatedMp4}),
    [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

}  // namespace
}  // namespace hardening
