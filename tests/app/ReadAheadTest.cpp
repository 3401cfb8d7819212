// Main play's reading ahead: runs of frames read on a thread of their own, taken
// in order, bounded, and put back into the source when play stops.
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Clips.h"
#include "Player.h"
#include "app/lanes/ReadAhead.h"

namespace {

using framepair::ReadAhead;

class ReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(source.open(apptest::clips().frames100)); }

    /// The frame the source delivers next, read and shown by its barcode.
    int nextFrameRead() {
        cv::Mat picture;
        return source.read(picture) ? testsupport::readBarcode(picture) : -1;
    }

    /// Takes the run from `first` as main play does: whether it was held, and the
    /// frame its picture shows.
    int takeRun(int first, int count) {
        if (!readAhead.holds(first, count)) return -2;
        cv::Mat picture;
        if (!readAhead.take(picture)) return -1;
        return testsupport::readBarcode(picture);
    }

    /// Waits until the reading thread has read as far as it may (it stops two runs
    /// ahead of the run taken last): the source then stands at `expected`.
    int positionOnceReadOn(int first, int count, int expected) {
        for (int tries = 0; tries < 250; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            readAhead.finish();
            if (source.nextFrameIndex() >= expected) break;
            readAhead.start(source, first, count, true);
        }
        readAhead.finish();
        return source.nextFrameIndex();
    }

    video::VideoSource source;
    ReadAhead readAhead;  // after the source: it stops reading before the source goes
};

TEST_F(ReadAheadTest, ReadingOnDeliversEachRunsLastFrameInOrder) {
    readAhead.start(source, 0, 5, true);
    for (int run = 0; run < 8; ++run) {
        const int first = run * 5;
        EXPECT_EQ(takeRun(first, 5), first + 4) << "run from " << first;
        // What main play asks for after each update: the runs under way already are these.
        readAhead.start(source, first + 5, 5, true);
    }
}

TEST_F(ReadAheadTest, ReadsAtMostTwoRunsAheadAndPutsThemBack) {
    source.seek(10);
    readAhead.start(source, 10, 5, true);
    EXPECT_EQ(takeRun(10, 5), 14);
    readAhead.start(source, 15, 5, true);
    EXPECT_EQ(positionOnceReadOn(15, 5, 25), 25) << "two runs read ahead, no more";
    readAhead.putBack();
    EXPECT_EQ(source.nextFrameIndex(), 15);
    EXPECT_EQ(nextFrameRead(), 15) << "the frame after the last one taken comes next";
}

TEST_F(ReadAheadTest, WithoutReadingOnOnlyTheRunAskedForIsRead) {
    readAhead.start(source, 0, 3, false);
    ASSERT_TRUE(readAhead.holds(0, 3));
    // Time enough to read on, were it reading on.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    readAhead.finish();
    EXPECT_EQ(source.nextFrameIndex(), 3);
    readAhead.start(source, 0, 3, false);
    EXPECT_EQ(takeRun(0, 3), 2);
    readAhead.start(source, 3, 3, false);
    EXPECT_EQ(takeRun(3, 3), 5);
}

TEST_F(ReadAheadTest, ARunOtherThanTheOneReadIsNotHeldAndTheSourceGoesBack) {
    const struct {
        const char* what;
        int first, count;
    } cases[] = {{"another first frame", 3, 5}, {"another length", 0, 4}};
    for (const auto& c : cases) {
        readAhead.start(source, 0, 5, true);
        EXPECT_FALSE(readAhead.holds(c.first, c.count)) << c.what;
        readAhead.putBack();
        EXPECT_EQ(nextFrameRead(), 0) << c.what;
        source.seek(0);
    }
}

// The pixel readout stops main play's reading at every update; the reading then
// goes on from where it was stopped, within a run or between two.
TEST_F(ReadAheadTest, StoppedAnywhereItGoesOnWithTheRightFrames) {
    // Noise takes long to decode, so the stops land within runs as well as between them.
    testsupport::TempDir dir;
    const std::string clip = dir.file("noise.mp4");
    ASSERT_TRUE(testsupport::runFfmpeg(
        "-f lavfi -i testsrc2=size=1280x720:rate=30 -vf noise=alls=60:allf=t -frames:v 24 "
        "-c:v libx264 -preset ultrafast -g 24 " +
        testsupport::shellQuote(clip)));
    video::VideoSource reference, noisy;
    ASSERT_TRUE(reference.open(clip) && noisy.open(clip));
    std::vector<cv::Mat> frames(24);
    for (cv::Mat& frame : frames) ASSERT_TRUE(reference.read(frame));

    ReadAhead reading;
    for (int stop = 0; stop < 12; ++stop) {
        noisy.seek(0);
        reading.start(noisy, 0, 8, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * stop));
        reading.finish();
        reading.start(noisy, 0, 8, true);
        for (int first : {0, 8, 16}) {
            cv::Mat picture;
            ASSERT_TRUE(reading.holds(first, 8));
            ASSERT_TRUE(reading.take(picture));
            EXPECT_EQ(cv::norm(picture, frames[first + 7], cv::NORM_INF), 0)
                << "frame " << first + 7 << ", stopped after " << 2 * stop << " ms";
            reading.start(noisy, first + 8, 8, true);
        }
        reading.putBack();
    }
}

TEST_F(ReadAheadTest, AtTheEndTheRunPastTheLastFrameIsNotRead) {
    source.seek(90);
    readAhead.start(source, 90, 5, true);
    EXPECT_EQ(takeRun(90, 5), 94);
    EXPECT_EQ(takeRun(95, 5), 99);
    EXPECT_EQ(takeRun(100, 5), -1) << "held, but its last frame could not be read";
    readAhead.forget();
}

}  // namespace
