// The pictures kept for stepping back: the last run of consecutive frames, within a
// number of frames and of bytes, still showing their own frames after the decoder has
// moved on.

#include "Clips.h"
#include "video/Decoder.h"
#include "video/RecentFrames.h"
#include "video/VideoSource.h"

#include <gtest/gtest.h>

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

}  // namespace
