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

// A seek decodes whole only the few frames before the target a decoder may reorder,
// whether the source keeps frames for stepping back or not (the measuring decoders): the
// 2 s a step back reaches are decoded behind the target, by the keeping source alone.
TEST(FarSeek, ASeekDecodesWholeOnlyTheFramesReorderedAndTheKeepingSourceFillsInBehind) {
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
        // Half the frames of this clip are B-frames no frame refers to: both sources drop
        // them up to a few frames before the target (all target + 1 frames from the
        // keyframe at 0 would be decoded otherwise).
        EXPECT_LE(decoded[0], decoded[1]);
        EXPECT_LE(decoded[1], (target + 1) * 2 / 3);
    }
    // The filler works on a thread of its own: going back ten frames (past the few decoded
    // whole) waits for what it decodes behind the last target.
    ASSERT_TRUE(keeping.seek(50));
    ASSERT_TRUE(keeping.read(picture));
    EXPECT_EQ(readBarcode(picture), 50);
    EXPECT_GT(keeping.framesDecodedBehind(), 0);
    ASSERT_TRUE(measuring.seek(50));
    ASSERT_TRUE(measuring.read(picture));
    EXPECT_EQ(readBarcode(picture), 50);
    EXPECT_EQ(measuring.framesDecodedBehind(), 0);
}

// After a seek, stepping back over the 2 s before the target shows each frame exactly and
// costs the source's own decoder nothing: those frames are decoded behind the target
// (a step back waits for them), with any number of decoding threads.
TEST(FarSeek, StepsBackAfterASeekShowExactFramesDecodedBehindIt) {
    for (const FarClip& clip : kFarClips) {
        TempDir folder;
        const std::string path = folder.file(clip.fileName);
        ASSERT_TRUE(makeBarcodeClip(path, 200, 320, 180, 30, clip.encoderArgs));
        for (int threads : {1, 2, 6, 16}) {
            SCOPED_TRACE(std::string(clip.name) + ", threads " + std::to_string(threads));
            video::VideoSource source;
            source.setDecoderThreads(threads);
            ASSERT_TRUE(source.open(path));
            ASSERT_EQ(source.finalFrameCount(), 200);
            cv::Mat picture;
            // Far back, then far ahead from there (decoding on from the frame held).
            for (int target : {150, 50, 120}) {
                SCOPED_TRACE("frame " + std::to_string(target));
                ASSERT_TRUE(source.seek(target));
                ASSERT_TRUE(source.read(picture));
                ASSERT_EQ(readBarcode(picture), target);
                const int64_t before = source.framesDecoded();
                for (int frame = target - 1; frame >= target - 40; --frame) {
                    ASSERT_TRUE(source.seek(frame));
                    ASSERT_TRUE(source.read(picture));
                    ASSERT_EQ(readBarcode(picture), frame);
                }
                EXPECT_EQ(source.framesDecoded(), before);
                // Playing on from there decodes again only past the frames kept.
                for (int frame = target - 39; frame <= target + 2; ++frame) {
                    ASSERT_TRUE(source.read(picture));
                    ASSERT_EQ(readBarcode(picture), frame);
                }
            }
        }
    }
}

}  // namespace

namespace {

// A file of keyframes alone: a seek decodes its one frame and a step back another, so
// nothing is decoded behind the target.
TEST(FarSeek, AFileOfKeyframesAloneIsNotFilledInBehind) {
    TempDir folder;
    const std::string path = folder.file("intra.mp4");
    ASSERT_TRUE(makeBarcodeClip(path, 60, 320, 180, 30,
                                "-c:v libx264 -preset superfast -g 1 -pix_fmt yuv420p"));
    video::VideoSource source;
    ASSERT_TRUE(source.open(path));
    ASSERT_EQ(source.finalFrameCount(), 60);
    cv::Mat picture;
    for (int target : {40, 10, 50, 49}) {
        const int64_t before = source.framesDecoded();
        ASSERT_TRUE(source.seek(target));
        ASSERT_TRUE(source.read(picture));
        EXPECT_EQ(readBarcode(picture), target);
        EXPECT_LE(source.framesDecoded() - before, 1) << "seek to " << target;
    }
    EXPECT_EQ(source.framesDecodedBehind(), 0);
}

}  // namespace
