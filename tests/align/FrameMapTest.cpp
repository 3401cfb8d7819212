// The frame map on edited copies of a barcode clip (each frame shows its index, so the
// right frame is read from the pictures), on the signatures of a slow scene, its
// segments and summary, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

#include "MapClips.h"
#include "Process.h"
#include "align/MapVideos.h"

namespace {

using align::FrameMap;
using align::MapSegment;
using maptest::mapCases;

const std::atomic<bool> never{false};
// Frames at the start of video 1 that every edited pair must map exactly.
constexpr int kExactStart = 30;

TEST(FrameMap, FollowsEveryEditFrameByFrame) {
    for (const maptest::MapCase& test : mapCases()) {
        SCOPED_TRACE(test.what);
        const FrameMap map = align::mapVideos(test.video1, test.video2, never);
        ASSERT_EQ(map.outcome, FrameMap::Outcome::found) << align::mapProblemLine(map);
        const std::vector<int> codes1 = maptest::barcodesOf(test.video1);
        const std::vector<int> codes2 = maptest::barcodesOf(test.video2);
        ASSERT_EQ(map.frames1(), static_cast<int>(codes1.size()));
        EXPECT_EQ(map.frames2, static_cast<int>(codes2.size()));
        const maptest::MapScore score = maptest::scoreMap(map.frame2, codes1, codes2);
        auto listed = [&](const std::vector<int>& frames) {
            std::string list;
            for (int i : frames)
                list += " " + std::to_string(i) + "->" + std::to_string(map.frame2[i]);
            return list;
        };
        EXPECT_GE(score.share(), 0.995) << score.right << " of " << score.frames << " right";
        EXPECT_TRUE(score.wrongFarFromEdits.empty())
            << "wrong away from an edit:" << listed(score.wrongFarFromEdits);
        // The first frames are where an encode most often drops or repeats one, and where
        // the picture is first picked up: there every frame must be right.
        const int firstWrong = score.wrong.empty() ? map.frames1() : score.wrong.front();
        EXPECT_GE(firstWrong, kExactStart) << "wrong at the start:" << listed(score.wrong);
        if (test.exact) {
            EXPECT_TRUE(score.wrong.empty()) << "wrong:" << listed(score.wrong);
        }
    }
}

// A picture as its signature is stored: the mean taken out, one standard deviation as
// Signatures::kScale.
void appendSignature(align::Signatures& video, const std::vector<double>& picture) {
    double mean = 0, squares = 0;
    for (double v : picture) mean += v / picture.size();
    for (double v : picture) squares += (v - mean) * (v - mean) / picture.size();
    for (double v : picture)
        video.values.push_back(static_cast<int8_t>(
            std::clamp(std::lround((v - mean) * align::Signatures::kScale / std::sqrt(squares)),
                       -127L, 127L)));
}

std::vector<double> plus(const std::vector<double>& picture, double share, std::mt19937& random) {
    std::normal_distribution<double> normal;
    std::vector<double> moved = picture;
    for (double& v : moved) v += share * normal(random);
    return moved;
}

// A slow scene in a large picture: each frame moves about 0.001 from the one before, less
// than the 0.002 by which a small noisy encode's repeated frames may differ, and the
// second video (one frame in 37 dropped) is about five times closer than that to the
// first. A random walk is harsher than a video (the frames a few apart are closer): 99 %
// right, where a fixed threshold of 0.002 for the same picture gave 82 %.
TEST(FrameMap, FollowsASceneThatMovesLessThanANoisyEncodeRepeats) {
    std::mt19937 random(7);
    align::Signatures video1, video2;
    std::vector<double> picture =
        plus(std::vector<double>(align::Signatures::kValues, 0), 1, random);
    std::vector<int> expected;
    int frames2 = 0;
    for (int i = 0; i < 1200; ++i) {
        picture = plus(picture, 0.05, random);
        appendSignature(video1, picture);
        const bool dropped = i % 37 == 5;
        if (!dropped) appendSignature(video2, plus(picture, 0.02, random));
        expected.push_back(dropped ? -1 : frames2++);
    }
    const float movement = align::signatureDistance(video1.row(100), video1.row(101));
    const float noise = align::signatureDistance(video1.row(100), video2.row(expected[100]));
    ASSERT_LT(movement, 0.002f);
    ASSERT_LT(noise * 3, movement);

    const FrameMap map = align::mapFrames(video1, video2, &never);
    ASSERT_EQ(map.outcome, FrameMap::Outcome::found);
    int right = 0;
    std::string wrong;
    for (int i = 0; i < map.frames1(); ++i) {
        right += map.frame2[i] == expected[i];
        if (map.frame2[i] != expected[i])
            wrong += " " + std::to_string(i) + "->" + std::to_string(map.frame2[i]);
    }
    EXPECT_GE(right, 0.99 * map.frames1())
        << right << " of " << map.frames1() << " right; wrong:" << wrong << " movement " << movement
        << " noise " << noise;
    EXPECT_EQ(align::summaryOf(map).repeated, 0);
}

}  // namespace

namespace {

using testsupport::readFile;
using testsupport::RunResult;
using testsupport::splitLines;

RunResult runFramepair(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {FRAMEPAIR_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::runWithoutDisplay(argv);
}

const maptest::MapCase& removedSpan() {
    for (const maptest::MapCase& c : mapCases())
        if (c.what == "a span of 100 frames removed") return c;
    throw std::logic_error("no such case");
}

TEST(FrameMapSegments, RunsGoOnThroughRepeatsAndEndAtSpansOfOneVideo) {
    FrameMap map;
    map.outcome = FrameMap::Outcome::found;
    // Video 2: 0-3 shown, 4 repeats 3, 5-6 shown, 7-9 inserted, 10-11 shown, 12 at the end.
    map.frame2 = {0, 1, 1, 2, 3, 5, 6, -1, -1, 10, 11};
    map.frames2 = 13;
    map.repeated2.assign(13, false);
    map.repeated2[4] = true;
    std::vector<std::string> lines;
    for (const MapSegment& s : align::segmentsOf(map)) lines.push_back(s.line());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "video 1 0-6 = video 2 0-6", "video 1 7-8: not in video 2",
                         "video 2 7-9: not in video 1", "video 1 9-10 = video 2 10-11",
                         "video 2 12: not in video 1"}));
    const align::MapSummary summary = align::summaryOf(map);
    EXPECT_EQ(summary.matched, 9);
    EXPECT_EQ(summary.dropped, 2);
    EXPECT_EQ(summary.repeated, 2);  // video 1's frame 2, video 2's frame 4
    EXPECT_EQ(summary.inserted, 4);  // video 2's 7, 8, 9 and 12
    EXPECT_FALSE(map.plainOffset());
    EXPECT_EQ(map.shownFrame2(8), 6);  // across the span video 2 lacks, its last frame stays

    FrameMap shifted;
    shifted.frame2 = {-1, -1, 0, 1, 2};  // video 1 starts 2 frames early
    shifted.frames2 = 3;
    EXPECT_EQ(shifted.plainOffset(), -2);
    EXPECT_EQ(shifted.shownFrame2(0), 0);
}

TEST(MapCommand, WritesAFrameOfVideo2ForEachOfVideo1AndPrintsTheSegments) {
    testsupport::TempDir dir;
    const std::string file = dir.file("map.csv");
    const RunResult run =
        runFramepair({"--align", removedSpan().video1, removedSpan().video2, "--map", file});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "video 1 0-199 = video 2 0-199\n"
              "video 1 200-299: not in video 2\n"
              "video 1 300-599 = video 2 200-499\n"
              "map: 500 frames matched, 100 dropped (not in video 2), 0 repeated, 0 inserted "
              "(not in video 1)\n");
    const std::vector<std::string> lines = splitLines(readFile(file));
    ASSERT_EQ(lines.size(), 600u);
    EXPECT_EQ(lines[0], "0,0");
    EXPECT_EQ(lines[199], "199,199");
    EXPECT_EQ(lines[200], "200,-1");
    EXPECT_EQ(lines[299], "299,-1");
    EXPECT_EQ(lines[300], "300,200");
    EXPECT_EQ(lines[599], "599,499");

    // --metrics --map measures exactly the mapped pairs.
    const std::string csv = dir.file("pairs.csv");
    const RunResult measured = runFramepair(
        {"--metrics", removedSpan().video1, removedSpan().video2, "--map", file, "--csv", csv});
    ASSERT_EQ(measured.status, 0) << measured.err;
    EXPECT_EQ(measured.out.rfind(
                  "pairs: 500 (the frames of video 1 that " + file + " maps, 0 to 599)\n", 0),
              0u)
        << measured.out;
    const std::vector<std::string> pairs = splitLines(readFile(csv));
    ASSERT_EQ(pairs.size(), 501u);
    EXPECT_EQ(pairs[200].rfind("199,199,", 0), 0u) << pairs[200];
    EXPECT_EQ(pairs[201].rfind("300,200,", 0), 0u) << pairs[201];
    // The same pictures: every pair measures well (an unmapped pair would not).
    for (std::size_t k = 1; k < pairs.size(); ++k)
        EXPECT_GT(std::stod(pairs[k].substr(pairs[k].rfind(',', pairs[k].rfind(',') - 1) + 1)),
                  30.0)
            << pairs[k];
}

TEST(MapCommand, BadInputIsOneLineAndNoFile) {
    testsupport::TempDir dir;
    const std::string source = maptest::sourceClip();
    const maptest::BadClips& bad = maptest::badClips();
    struct Case {
        std::string what, video2, line;
    };
    const Case cases[] = {
        {"unrelated", bad.unrelated, "map: no match: "},
        {"a still picture", bad.still, "map: video 2 is a still picture"},
        {"black", bad.black, "map: video 2 is black or one colour all through"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string file = dir.file("map.csv");
        const RunResult run = runFramepair({"--align", source, test.video2, "--map", file});
        EXPECT_EQ(run.status, 1);
        const std::vector<std::string> lines = splitLines(run.out);
        ASSERT_EQ(lines.size(), 1u) << run.out;
        EXPECT_EQ(lines[0].rfind(test.line, 0), 0u) << lines[0];
        EXPECT_FALSE(std::ifstream(file).good()) << "no map file is left";
    }
    // A file that cannot be written is said before the videos are read.
    const RunResult unwritable =
        runFramepair({"--align", source, source, "--map", dir.file("no/such/folder/map.csv")});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.out, "");
    EXPECT_EQ(unwritable.err,
              "framepair: cannot write " + dir.file("no/such/folder/map.csv") + "\n");
    // A map file that is not one.
    const std::string wrong = dir.file("wrong.csv");
    std::ofstream(wrong) << "0,0\nzero,one\n";
    const RunResult refused = runFramepair({"--metrics", source, source, "--map", wrong});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err,
              "framepair: --map " + wrong + " line 2: not two frame numbers as in 12,10\n");
}

}  // namespace
