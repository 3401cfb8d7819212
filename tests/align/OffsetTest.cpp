// The offset search on real clips made at test time: known offsets of both signs
// between encodes of different sizes, codecs and bit rates; clips that match at no
// offset; files that cannot be read.
#include <gtest/gtest.h>

#include <atomic>

#include "AlignClips.h"
#include "align/Offset.h"

namespace {

using align::OffsetResult;
using aligntest::alignClips;

// Runs align::findOffset on pairs of clips and checks the outcome, the offset and the sentence
// that line() makes of them. Offset d means that frame k of video 1 shows with frame k + d of
// video 2, so a video 2 that starts later gives a negative number. The third argument is a flag
// that cancels the search; this one stays false, so those searches run to their own end.
const std::atomic<bool> never{false};

TEST(Offset, FindsTheKnownOffsetBetweenTwoEncodesOfOneRecording) {
    struct Case {
        const char* what;
        std::string video1, video2;
        int offset;
    };
    const auto& c = alignClips();
    // The first two cases are one pair in both orders, so only the sign may change: 1.5 s at 30
    // frames/s is 45 frames. For the life clips it is 0.8 s at 25 frames/s, 20 frames, positive
    // because the cut one is video 1.
    const Case cases[] = {
        {"video 2 cut 45 frames later, HEVC at half the size", c.source, c.cut, -45},
        {"video 1 cut 45 frames later, H.264 at twice the size", c.cut, c.source, 45},
        {"life at 25 frames/s, video 1 cut 20 frames later, VP9 at half the size", c.lifeCut,
         c.life, 20},
        {"the same file twice", c.source, c.source, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const OffsetResult result = align::findOffset(test.video1, test.video2, never);
        // A failed ASSERT leaves the whole test, so the cases after it are not run; the EXPECTs
        // below let the loop go on.
        ASSERT_EQ(result.outcome, OffsetResult::Outcome::found) << result.line();
        EXPECT_EQ(result.offset, test.offset) << result.line();
        // The best offset is measured better than the next best, which is no neighbour.
        EXPECT_GT(std::abs(result.nextBestOffset - result.offset), 1);
        // The margin is more than 1 dB. For the same file twice the best PSNR is infinite, and the
        // check then holds only if the next best is finite.
        EXPECT_GT(result.psnr, result.nextBestPsnr + 1) << result.line();
    }
}

TEST(Offset, SaysSoWhenNoOffsetMatchesClearly) {
    struct Case {
        const char* what;
        std::string video1, video2;
    };
    const auto& c = alignClips();
    // A match needs one offset that stands out. The still clip fits itself equally well
    // everywhere, so even two identical files end as noClearMatch.
    const Case cases[] = {
        {"two unrelated clips", c.source, c.unrelated},
        {"two unrelated clips of different rates", c.life, c.source},
        {"a still picture matches itself at every offset", c.still, c.still},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const OffsetResult result = align::findOffset(test.video1, test.video2, never);
        EXPECT_EQ(result.outcome, OffsetResult::Outcome::noClearMatch) << result.line();
        EXPECT_EQ(result.line().find("offset: no offset within 10 seconds"), 0u) << result.line();
    }
}

TEST(Offset, TheLineSaysWhichFrameShowsWithWhich) {
    const auto& c = alignClips();
    const OffsetResult result = align::findOffset(c.source, c.cut, never);
    ASSERT_EQ(result.outcome, OffsetResult::Outcome::found);
    const std::string line = result.line();
    EXPECT_EQ(line.rfind("offset: -45 frames (video 1 frame k shows with video 2 frame k - 45), "
                         "PSNR ",
                         0),
              0u)
        << line;
    EXPECT_NE(line.find(" dB at -45, "), std::string::npos) << line;
    EXPECT_NE(line.find(" dB at the next best"), std::string::npos) << line;

    // Equal frames have a mean squared error of 0, which makes the PSNR infinite; the line must
    // print that as "inf".
    const OffsetResult same = align::findOffset(c.source, c.source, never);
    EXPECT_NE(same.line().find("PSNR inf dB at 0, "), std::string::npos) << same.line();
}

TEST(Offset, AFileThatCannotBeReadIsNamedWithTheReason) {
    const auto& c = alignClips();
    // The bad file is video 1 here and video 2 below, so both numbers in the message are covered.
    const OffsetResult missing = align::findOffset(c.source + ".missing", c.source, never);
    EXPECT_EQ(missing.outcome, OffsetResult::Outcome::unreadable);
    EXPECT_EQ(missing.line(), "offset: cannot read video 1 (" + c.source + ".missing): not found");

    const OffsetResult text = align::findOffset(c.source, c.notAVideo, never);
    EXPECT_EQ(text.outcome, OffsetResult::Outcome::unreadable);
    EXPECT_EQ(text.line(), "offset: cannot read video 2 (" + c.notAVideo + "): not a video");
}

TEST(Offset, StopsWhenCancelled) {
    // The flag is set before the search starts. The pair is one that otherwise gives -45, so the
    // outcome can come only from the flag.
    const std::atomic<bool> cancel{true};
    const auto& c = alignClips();
    EXPECT_EQ(align::findOffset(c.source, c.cut, cancel).outcome, OffsetResult::Outcome::cancelled);
}

}  // namespace
