// The pictures kept for stepping back: the last run of consecutive frames, within a
// number of frames and of bytes, still showing their own frames after the decoder has
// moved on.

#include "Clips.h"
#include "video/Decoder.h"
#include "video/RecentFrames.h"
#include "video/VideoSource.h"

#include <gtest/gtest.h>

#include <vector>

using testsupport::makeBarcodeClip;
using testsupport::readBarcode;
using testsupport::TempDir;

namespace {

class RecentFramesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(makeBarcodeClip(folder_.file("clip.mp4"), 30, 160, 90));
        ASSERT_TRUE(decoder_.open(folder_.file("clip.mp4")));
    }

    // Decodes the next frame (frames come in order from 0) and keeps it as `frameIndex`.
    void decodeAndKeep(int frameIndex) {
        ASSERT_TRUE(decoder_.decodeNext());
        recent_.add(frameIndex, decoder_.frame());
    }

    // The barcode of the kept picture of `frameIndex`; -1 when it is not kept.
    int shownBy(int frameIndex) {
        const AVFrame* kept = recent_.find(frameIndex);
        cv::Mat picture;
        return kept && decoder_.toBgr(kept, picture) ? readBarcode(picture) : -1;
    }

    TempDir folder_;
    video::Decoder decoder_;
    video::RecentFrames recent_;
};

TEST_F(RecentFramesTest, KeepsTheLastFramesUpToItsFrameLimit) {
    recent_.setLimits(5, std::size_t{1} << 30);
    for (int frame = 0; frame < 10; ++frame) decodeAndKeep(frame);
    EXPECT_EQ(recent_.size(), 5);
    EXPECT_EQ(recent_.last(), 9);
    EXPECT_EQ(shownBy(4), -1);
    for (int frame = 5; frame < 10; ++frame)
        EXPECT_EQ(shownBy(frame), frame) << "kept frame " << frame;

    // A frame that does not follow the last one starts a new run.
    decodeAndKeep(20);
    EXPECT_EQ(recent_.size(), 1);
    EXPECT_EQ(shownBy(9), -1);
    EXPECT_EQ(shownBy(20), 10);  // the eleventh frame decoded
}

TEST_F(RecentFramesTest, KeepsWithinItsByteLimitAndFreesWhatItDrops) {
    recent_.setLimits(100, std::size_t{1} << 30);
    decodeAndKeep(0);
    const std::size_t oneFrame = recent_.bytes();
    ASSERT_GT(oneFrame, 160u * 90u);  // at least the luma plane
    recent_.setLimits(100, 3 * oneFrame);
    for (int frame = 1; frame < 12; ++frame) decodeAndKeep(frame);
    EXPECT_EQ(recent_.size(), 3);
    EXPECT_LE(recent_.bytes(), 3 * oneFrame);
    EXPECT_EQ(shownBy(11), 11);
    EXPECT_EQ(shownBy(8), -1);

    // Tighter limits drop the oldest at once; clear() drops everything.
    recent_.setLimits(1, 3 * oneFrame);
    EXPECT_EQ(recent_.size(), 1);
    EXPECT_EQ(shownBy(11), 11);
    recent_.clear();
    EXPECT_TRUE(recent_.empty());
    EXPECT_EQ(recent_.bytes(), 0u);
}

TEST_F(RecentFramesTest, KeepsNothingWithoutRoomOrWithoutAFrame) {
    decodeAndKeep(0);  // no limits set: nothing is kept
    EXPECT_TRUE(recent_.empty());
    recent_.setLimits(4, std::size_t{1} << 30);
    recent_.add(1, nullptr);
    EXPECT_TRUE(recent_.empty());
}

// Converted frames are kept as their pictures (copies: what the caller does with its own
// picture changes nothing kept); too many decoded frames drop the oldest frames, up to the
// oldest decoded one, so the run stays unbroken.
TEST_F(RecentFramesTest, KeepsPicturesInPlaceOfFramesAndBoundsTheDecodedOnes) {
    const video::RecentFrames::Shape shape{cv::Size(80, 45), video::PixelLayout::bgrx};
    recent_.setLimits(100, std::size_t{1} << 30);
    decodeAndKeep(0);
    const std::size_t oneFrame = recent_.decodedBytes();
    recent_.setLimits(100, std::size_t{1} << 30, 3 * oneFrame);
    cv::Mat picture = testsupport::makeBarcodePicture(0, 80, 45);
    recent_.keepPicture(0, picture, shape);
    picture.setTo(cv::Scalar::all(0));
    ASSERT_NE(recent_.pictureOf(0, shape), nullptr);
    EXPECT_EQ(readBarcode(*recent_.pictureOf(0, shape)), 0);
    EXPECT_EQ(recent_.find(0), nullptr);
    EXPECT_EQ(recent_.decodedBytes(), 0u);
    EXPECT_EQ(recent_.bytes(), 80u * 45u * 3u);

    // Frames 1 and 2 decoded and skipped, 3 converted, 4 and 5 skipped: frame 5 makes four
    // decoded frames, so frames up to the oldest decoded one (1) go.
    for (int frame = 1; frame <= 5; ++frame) {
        decodeAndKeep(frame);
        if (frame == 3) recent_.keepPicture(3, testsupport::makeBarcodePicture(3, 80, 45), shape);
    }
    EXPECT_EQ(recent_.first(), 2);
    EXPECT_EQ(recent_.decodedBytes(), 3 * oneFrame);
    EXPECT_EQ(shownBy(2), 2);
    EXPECT_EQ(readBarcode(*recent_.pictureOf(3, shape)), 3);
    EXPECT_TRUE(recent_.deliversFrom(2, shape));
    // A picture is delivered only for the size and layout it was converted for.
    const video::RecentFrames::Shape larger{cv::Size(160, 90), video::PixelLayout::bgrx};
    EXPECT_EQ(recent_.pictureOf(3, larger), nullptr);
    EXPECT_FALSE(recent_.deliversFrom(2, larger));
    EXPECT_TRUE(recent_.deliversFrom(4, larger));
}

// A source keeps 2 s of frames before the one shown; a player that reads frames ahead
// of the one it shows has it keep those as well, so its steps back still reach 2 s.
TEST(VideoSourceRecentFrames, CoverTwoSecondsAndTheFramesReadAhead) {
    TempDir folder;
    ASSERT_TRUE(makeBarcodeClip(folder.file("clip.mp4"), 100, 160, 90, 30));
    const struct {
        int readAhead;
        int kept;  // 2 s at 30 frames/s, the frame shown, the frames read ahead
    } cases[] = {{0, 61}, {10, 71}};
    for (const auto& c : cases) {
        video::VideoSource source;
        source.setFramesReadAhead(c.readAhead);
        ASSERT_TRUE(source.open(folder.file("clip.mp4")));
        cv::Mat picture;
        for (int frame = 0; frame < 90; ++frame) ASSERT_TRUE(source.read(picture));
        EXPECT_EQ(source.recentFrames(), c.kept) << c.readAhead << " frames read ahead";
        // The oldest frame kept is delivered from memory, exactly.
        ASSERT_TRUE(source.seek(90 - c.kept));
        ASSERT_TRUE(source.read(picture));
        EXPECT_EQ(readBarcode(picture), 90 - c.kept);
    }
}

// The frames kept by a player's source are the pictures at the size they are shown at,
// a fraction of the decoded frames; a step back over all of them gives the very pictures
// played, without decoding anything.
TEST(VideoSourceRecentFrames, AreKeptAtTheSizeShownAndStepsBackShowTheSamePictures) {
    TempDir folder;
    ASSERT_TRUE(makeBarcodeClip(folder.file("clip.mp4"), 100));  // 320 x 180
    video::VideoSource source;
    source.setPixelLayout(video::PixelLayout::bgrx);
    source.setLargestPictureSize(160, 90);
    ASSERT_TRUE(source.open(folder.file("clip.mp4")));
    std::vector<cv::Mat> played;
    for (int frame = 0; frame < 90; ++frame) {
        played.emplace_back();
        ASSERT_TRUE(source.read(played.back()));
        ASSERT_EQ(played.back().size(), cv::Size(160, 90));
    }
    ASSERT_EQ(source.recentFrames(), 61);
    EXPECT_EQ(source.recentBytes(), 61u * 160u * 90u * 4u);

    const int64_t decoded = source.framesDecoded();
    cv::Mat picture;
    for (int frame = 88; frame >= 90 - 61; --frame) {
        ASSERT_TRUE(source.seek(frame));
        ASSERT_TRUE(source.read(picture));
        ASSERT_EQ(cv::norm(picture, played[static_cast<std::size_t>(frame)], cv::NORM_INF), 0)
            << "frame " << frame;
    }
    EXPECT_EQ(source.framesDecoded(), decoded);
}

// A window resized while the source delivers kept frames: the frames from there on come
// at the new size, each the right one, whether kept as decoded frames or as pictures.
TEST(VideoSourceRecentFrames, ANewSizeInTheMiddleOfAStepBackDeliversTheRightFrames) {
    TempDir folder;
    ASSERT_TRUE(makeBarcodeClip(folder.file("clip.mp4"), 60));
    for (bool skipped : {false, true}) {
        video::VideoSource source;
        source.setLargestPictureSize(160, 90);
        ASSERT_TRUE(source.open(folder.file("clip.mp4")));
        cv::Mat picture;
        // Frames played one by one are kept as pictures; frames skipped as decoded frames.
        for (int frame = 0; frame < 30; ++frame)
            ASSERT_TRUE(skipped && frame % 5 != 4 ? source.grab() : source.read(picture));
        ASSERT_TRUE(source.seek(20));
        ASSERT_TRUE(source.read(picture));
        ASSERT_TRUE(source.read(picture));
        source.setLargestPictureSize(80, 45);
        for (int frame = 22; frame < 40; ++frame) {
            ASSERT_TRUE(source.read(picture)) << "frame " << frame;
            EXPECT_EQ(picture.size(), cv::Size(80, 45));
            EXPECT_EQ(readBarcode(picture), frame) << (skipped ? "skipped" : "played");
        }
        ASSERT_TRUE(source.seek(25));
        ASSERT_TRUE(source.read(picture));
        EXPECT_EQ(readBarcode(picture), 25);
    }
}

// Shown at full size (zoomed, or reading pixels) a picture is no smaller than its decoded
// frame, so the frames are kept decoded: for the whole 2 s, beyond the bound on decoded
// frames kept while pictures are shown smaller, so steps back still decode nothing.
TEST(VideoSourceRecentFrames, AtFullSizeTwoSecondsOfDecodedFramesAreKept) {
    TempDir folder;
    // 1280 x 720: 61 decoded frames take about 85 MB, more than the 64 MB bound.
    ASSERT_TRUE(makeBarcodeClip(folder.file("clip.mp4"), 90, 1280, 720, 30));
    video::VideoSource source;
    source.setLargestPictureSize(0, 0);
    ASSERT_TRUE(source.open(folder.file("clip.mp4")));
    cv::Mat picture;
    for (int frame = 0; frame < 90; ++frame) ASSERT_TRUE(source.read(picture));
    ASSERT_EQ(picture.size(), cv::Size(1280, 720));
    EXPECT_EQ(source.recentFrames(), 61);

    const int64_t decoded = source.framesDecoded();
    for (int frame = 88; frame >= 90 - 61; --frame) {
        ASSERT_TRUE(source.seek(frame));
        ASSERT_TRUE(source.read(picture));
        ASSERT_EQ(readBarcode(picture), frame);
    }
    EXPECT_EQ(source.framesDecoded(), decoded);

    // Shown smaller again, the decoded frames go back within their bound.
    source.setLargestPictureSize(160, 90);
    EXPECT_LE(source.recentBytes(), video::VideoSource::kRecentDecodedBytes);
}

}  // namespace
