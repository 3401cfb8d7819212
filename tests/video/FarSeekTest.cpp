// A seek far past its keyframe lets the codec drop the frames no other frame refers to
// while it decodes more than the frames kept for stepping back before the target: fewer
// frames decoded, and the frame shown, and those stepped back to, still exactly right.

#include "Clips.h"
#include "video/VideoSource.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::makeBarcodeClip;
using testsupport::readBarcode;
using testsupport::TempDir;

namespace {

// One keyframe, at frame 0; 200 frames at 30 frames/s.
const std::string kOneGroup = " -g 200 -keyint_min 200 -sc_threshold 0";

struct FarClip {
    const char* name;
    const char* fileName;
    std::string encoderArgs;
};

const FarClip kFarClips[] = {
    // B-frames that other B-frames refer to: only the others may be dropped.
    {"H264BPyramidMp4", "clip.mp4",
     "-c:v libx264 -preset superfast -bf 3 -crf 18 -pix_fmt yuv420p "
     "-x264-params b-adapt=0:b-pyramid=normal" +
         kOneGroup},
    {"Mpeg2Ts", "clip.ts", "-c:v mpeg2video -q:v 3 -bf 2" + kOneGroup},
};

TEST(FarSeek, DropsUnreferencedFramesFarBeforeTheTargetAndShowsExactFrames) {
    for (const FarClip& clip : kFarClips) {
        SCOPED_TRACE(clip.name);
        TempDir folder;
        const std::string path = folder.file(clip.fileName);
        ASSERT_TRUE(makeBarcodeClip(path, 200, 320, 180, 30, clip.encoderArgs));
        video::VideoSource warm;
        ASSERT_TRUE(warm.open(path));
        ASSERT_EQ(warm.finalFrameCount(), 200);
        cv::Mat picture;
        // Backward and forward from where the last seek left the warm source, and cold.
        for (int target : {199, 120, 150, 90}) {
            SCOPED_TRACE("frame " + std::to_string(target));
            video::VideoSource cold;
            ASSERT_TRUE(cold.open(path));
            ASSERT_EQ(cold.finalFrameCount(), 200);
            for (video::VideoSource* source : {&cold, &warm}) {
                const int64_t before = source->framesDecoded();
                ASSERT_TRUE(source->seek(target));
                ASSERT_TRUE(source->read(picture));
                EXPECT_EQ(readBarcode(picture), target);
                // From the keyframe at 0 every frame would be decoded: target + 1 of them.
                EXPECT_LT(source->framesDecoded() - before, target + 1);
            }
            // Stepping back over the frames just before the target.
            for (int frame = target - 1; frame >= target - 40; --frame) {
                ASSERT_TRUE(cold.seek(frame));
                ASSERT_TRUE(cold.read(picture));
                ASSERT_EQ(readBarcode(picture), frame);
            }
        }
    }
}

// A source that keeps no frames for stepping back (the measuring decoders) decodes whole
// only the few frames before the target a decoder may reorder, not the last 2 s.
TEST(FarSeek, ASourceKeepingNoRecentFramesDecodesLessBeforeTheTarget) {
    const FarClip& clip = kFarClips[0];
    TempDir folder;
    const std::string path = folder.file(clip.fileName);
    ASSERT_TRUE(makeBarcodeClip(path, 200, 320, 180, 30, clip.encoderArgs));
    video::VideoSource keeping, measuring;
    ASSERT_TRUE(keeping.open(path));
    ASSERT_TRUE(measuring.open(path));
    measuring.setKeepRecentFrames(false);
    ASSERT_EQ(keeping.finalFrameCount(), 200);
    ASSERT_EQ(measuring.finalFrameCount(), 200);
    cv::Mat picture;
    for (int target : {190, 100, 170, 60}) {
        SCOPED_TRACE("frame " + std::to_string(target));
        int64_t decoded[2] = {};
        int i = 0;
        for (video::VideoSource* source : {&keeping, &measuring}) {
            const int64_t before = source->framesDecoded();
            ASSERT_TRUE(source->seek(target));
            ASSERT_TRUE(source->read(picture));
            EXPECT_EQ(readBarcode(picture), target);
            decoded[i++] = source->framesDecoded() - before;
        }
        // Half the frames of this clip are B-frames no frame refers to: of the 2 s (60
        // frames) before the target the keeping source decodes all, the other about half.
        EXPECT_LE(decoded[1], decoded[0] - 12);
    }
}

}  // namespace
