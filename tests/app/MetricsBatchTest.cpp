// `framepair --metrics`: the lines of the frame pairs, the summary and the exit status,
// on clips made here.
#include <gtest/gtest.h>

#include <fstream>

#include "Clips.h"
#include "Process.h"
#include "BatchRun.h"
#include "app/batch/MetricsBatch.h"
#include "video/RawName.h"

namespace {

using framepair::MetricsBatchRequest;
using testsupport::runFfmpeg;
using testsupport::shellQuote;
using testsupport::splitLines;
using testsupport::TempDir;

using apptest::BatchRun;
using apptest::measure;

// Fifty frames of a moving pattern, stored losslessly, and clips made from it.
class MetricsBatch : public testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so no test goes on without its
    // source clip. The clip is made anew for each test, as each gets its own fixture.
    void SetUp() override {
        source = dir.file("source.mkv");
        ASSERT_TRUE(runFfmpeg("-f lavfi -i testsrc2=size=160x90:rate=25 -frames:v 50 -c:v ffv1 " +
                              shellQuote(source)));
    }
    // The filter text is quoted for the shell because it holds quotes and brackets of its own. The
    // check is an EXPECT, as ASSERT cannot be used in a function that returns a value; the path is
    // returned even if ffmpeg failed.
    std::string derived(const std::string& name, const std::string& filters) {
        const std::string path = dir.file(name);
        EXPECT_TRUE(runFfmpeg("-i " + shellQuote(source) + " -vf " + shellQuote(filters) +
                              " -c:v ffv1 " + shellQuote(path)));
        return path;
    }

    TempDir dir;
    std::string source;
};

// Video 2 starts three frames into video 1: at offset -3 every pair is the same picture.
TEST_F(MetricsBatch, aKnownOffsetGivesEqualPairsOnEveryLine) {
    // Trimming keeps the old timestamps, so setpts moves them back to start at zero. 47 of the 50
    // frames remain.
    const std::string later = derived("later.mkv", "trim=start_frame=3,setpts=PTS-STARTPTS");
    // The offset is added to video 1's frame number to get video 2's: 3 + (-3) = 0 is the first
    // pair.
    const BatchRun run = measure({source, later, -3, "", false});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = splitLines(run.out);
    // One header line, 47 pairs and three summary lines.
    ASSERT_EQ(lines.size(), 1 + 47 + 3u) << run.out;
    EXPECT_EQ(lines[0], "frame1,frame2,psnr_y,psnr,ssim");
    for (int k = 3; k < 50; ++k)
        EXPECT_EQ(lines[k - 2],
                  std::to_string(k) + "," + std::to_string(k - 3) + ",inf,inf,1.000000");
    EXPECT_EQ(lines[48], "pairs: 47 (video 1 frames 3 to 49 with video 2 frames 0 to 46)");
    EXPECT_EQ(lines[49], "mean: PSNR Y inf dB, PSNR inf dB, SSIM 1.000000");

    // At offset 0 the same pair differs on every line.
    const BatchRun shifted = measure({source, later, 0, "", false});
    ASSERT_EQ(shifted.status, 0) << shifted.err;
    // Still 47 pairs, now because video 2 ends at frame 46.
    EXPECT_EQ(splitLines(shifted.out).size(), 1 + 47 + 3u);
    // The commas limit the search to the CSV rows; the summary writes its values with spaces
    // before them.
    EXPECT_EQ(shifted.out.find(",inf,"), std::string::npos);
}

// Two frames spoilt on purpose: the summary's minimum points at the worse one, the CSV
// file holds the lines and the terminal only the summary.
TEST_F(MetricsBatch, theSummaryFindsTheWorstPlantedFrame) {
    // Frame 12 gets mild noise and frame 31 strong noise, so both differ from the source but only
    // 31 can be the minimum.
    const std::string spoilt = derived("spoilt.mkv",
                                       "noise=alls=20:allf=t:enable='eq(n,12)',"
                                       "noise=alls=60:allf=t:enable='eq(n,31)'");
    const std::string csv = dir.file("pairs.csv");
    const BatchRun run = measure({source, spoilt, 0, csv, false});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = splitLines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0], "pairs: 50 (video 1 frames 0 to 49 with video 2 frames 0 to 49)");
    EXPECT_EQ(lines[1].rfind("mean: PSNR Y ", 0), 0u) << lines[1];
    // 48 of the 50 pairs are equal and have infinite PSNR, so a plain average of the rows would be
    // infinite as well.
    EXPECT_EQ(lines[1].find("inf"), std::string::npos) << "the mean is finite: " << lines[1];
    const std::string worst = "at video 1 frame 31 (video 2 frame 31)";
    EXPECT_EQ(lines[2].rfind("minimum: PSNR ", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find(" dB " + worst + ", SSIM "), std::string::npos) << lines[2];
    // The same place must appear twice on this line: after the PSNR above, and here at the end,
    // after the SSIM.
    EXPECT_EQ(lines[2].substr(lines[2].size() - worst.size()), worst) << lines[2];

    const std::vector<std::string> rows = splitLines(testsupport::readFile(csv));
    ASSERT_EQ(rows.size(), 51u);
    for (int k = 0; k < 50; ++k) {
        const bool planted = k == 12 || k == 31;
        EXPECT_EQ(rows[k + 1].find(std::to_string(k) + "," + std::to_string(k) + ","), 0u);
        // A row lacks "inf" exactly when its frame was spoilt, so this catches both damage missed
        // and damage reported elsewhere.
        EXPECT_EQ(rows[k + 1].find("inf") == std::string::npos, planted) << rows[k + 1];
    }
}

// Raw files are measured as any other: the same pictures as raw 4:2:0 (size and rate in
// the name) and as NV12 (nothing in the name: the command line's size and layout) match
// the source on every pair; a raw file cut short is measured over its whole frames.
TEST_F(MetricsBatch, rawFilesAreMeasuredLikeAnyVideo) {
    const std::string planar = dir.file("source_160x90_25.yuv");
    const std::string semiPlanar = dir.file("source.raw");
    ASSERT_TRUE(runFfmpeg("-i " + shellQuote(source) + " -f rawvideo -pix_fmt yuv420p " +
                          shellQuote(planar)));
    ASSERT_TRUE(runFfmpeg("-i " + shellQuote(source) + " -f rawvideo -pix_fmt nv12 " +
                          shellQuote(semiPlanar)));
    const BatchRun named = measure({source, planar, 0, "", false});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.err, "");
    EXPECT_NE(named.out.find("pairs: 50 "), std::string::npos) << named.out;
    EXPECT_NE(named.out.find("mean: PSNR Y inf dB, PSNR inf dB, SSIM 1.000000"), std::string::npos)
        << named.out;

    video::setRawOptions({160, 90, "nv12", {25, 1}});
    const BatchRun given = measure({source, semiPlanar, 0, "", false});
    video::setRawOptions({});
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_NE(given.out.find("mean: PSNR Y inf dB, PSNR inf dB, SSIM 1.000000"), std::string::npos)
        << given.out;

    const std::string cut = dir.file("cut_160x90_25.yuv");
    const std::string bytes = testsupport::readFile(planar);
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, 160 * 90 * 3 / 2 * 20 + 100);
    const BatchRun shortened = measure({source, cut, 0, "", false});
    ASSERT_EQ(shortened.status, 0) << shortened.err;
    EXPECT_EQ(shortened.err,
              "framepair: " + cut +
                  ": not a whole number of frames of 160x90 yuv420p (21600 bytes each): its 20 "
                  "whole frames are shown\n");
    EXPECT_NE(shortened.out.find("pairs: 20 "), std::string::npos) << shortened.out;
}

TEST_F(MetricsBatch, unreadableFilesAndImpossibleRequestsEndWithAReason) {
    const std::string text = dir.file("notes.mp4");
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before it is measured.
    std::ofstream(text) << "not a video at all\n";
    struct Case {
        const char* what;
        MetricsBatchRequest request;
        int status;
        std::string message;
    };
    // Status 1 is for files that cannot be read or written, 2 for requests that make no sense.
    // Offsets of 50 and -50 are the first that leave no pair: with 50 frames, frame 0 would need
    // frame 50, one past the last.
    const std::vector<Case> cases = {
        {"missing", {source, dir.file("missing.mp4"), 0, "", false}, 1, "missing.mp4: not found"},
        {"not a video", {text, source, 0, "", false}, 1, "notes.mp4: not a video"},
        {"offset past the end", {source, source, 50, "", false}, 2, "no frame pairs at offset 50"},
        {"offset before the start", {source, source, -50, "", false}, 2, "no frame pairs"},
        {"csv over a video", {source, source, 0, source, false}, 2, "is one of the videos"},
        {"csv unwritable",
         {source, source, 0, dir.file("no/such/folder.csv"), false},
         1,
         "cannot write"},
    };
    for (const Case& c : cases) {
        const BatchRun run = measure(c.request);
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(splitLines(run.err).size(), 1u) << c.what << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.what;
    }
    // The video the CSV file was refused for is still whole.
    const BatchRun again = measure({source, source, 0, "", false});
    EXPECT_EQ(again.status, 0) << again.err;
}

}  // namespace
