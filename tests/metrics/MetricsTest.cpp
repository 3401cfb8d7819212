// PSNR and SSIM of decoded frame pairs against ffmpeg's psnr and ssim filters on the same
// files: clips made here, every frame pair compared.
#include "metrics/Decibels.h"
#include "metrics/FramePairs.h"
#include "metrics/Psnr.h"
#include "metrics/Ssim.h"

#include "Clips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::runFfmpeg;
using testsupport::shellQuote;
using testsupport::TempDir;

// One frame pair's results, in the same shape for the reference and for the tested code, so the
// two lists can be compared index by index.
struct Scores {
    double psnrY = 0, psnr = 0, ssimY = 0, ssim = 0;
};

// The value after "key:" in a line of an ffmpeg stats file ("inf" included).
double field(const std::string& line, const std::string& key) {
    // The leading space makes the key match as a whole word, so "Y" is not found inside a longer
    // key. Callers put a space before the line so that its first key can match too.
    const auto at = line.find(" " + key + ":");
    // NaN fails any nearness check, so a missing key cannot pass unnoticed.
    if (at == std::string::npos) return std::nan("");
    // Skips the space, the key and the colon: in " n:1 Y:0.98" the match is at 4, and 4 + 1 + 2 =
    // 7 is where the number starts. strtod stops at the next space and also reads "inf".
    return std::strtod(line.c_str() + at + key.size() + 2, nullptr);
}

// ffmpeg's psnr and ssim filters over every frame pair of a and b; `scaleB` resamples b
// first (empty: b as it is).
std::vector<Scores> ffmpegScores(const TempDir& dir, const std::string& a, const std::string& b,
                                 const std::string& scaleB = "") {
    const std::string psnrLog = dir.file("psnr.log"), ssimLog = dir.file("ssim.log");
    // Input 1 is b, resampled or passed through by the null filter. Each stream is split because a
    // labelled output can feed only one filter, and both psnr and ssim need the pair.
    const std::string graph = "[1]" + (scaleB.empty() ? "null" : scaleB) +
                              ",split[b0][b1];[0]split[a0][a1];[a0][b0]psnr=stats_file=" + psnrLog +
                              ";[a1][b1]ssim=stats_file=" + ssimLog;
    std::vector<Scores> scores;
    // The null output discards the pictures; only the two log files matter. A failed run returns
    // no scores, which the caller's check of the count catches.
    if (!runFfmpeg("-i " + shellQuote(a) + " -i " + shellQuote(b) + " -lavfi " + shellQuote(graph) +
                   " -f null -"))
        return scores;
    std::ifstream psnrLines(psnrLog), ssimLines(ssimLog);
    std::string p, s;
    // Both logs have one line per frame pair, so line k of each belongs to the same pair.
    while (std::getline(psnrLines, p) && std::getline(ssimLines, s)) {
        scores.push_back({field(" " + p, "psnr_y"), field(" " + p, "psnr_avg"), field(" " + s, "Y"),
                          field(" " + s, "All")});
    }
    return scores;
}

// Ours over the same pairs (frame k of each); `readAhead` frames decoded ahead on each
// video's own thread (0: each pair decoded when read).
std::vector<Scores> ourScores(const std::string& a, const std::string& b, int readAhead = 0) {
    metrics::FramePairs pairs;
    EXPECT_TRUE(pairs.open(a, b)) << pairs.error();
    pairs.readAhead(readAhead);
    std::vector<Scores> scores;
    video::Planes planes1, planes2;
    int frame1 = 0, frame2 = 0;
    for (;;) {
        const auto read = pairs.read(planes1, planes2, frame1, frame2);
        if (read == metrics::FramePairs::Read::end) break;
        EXPECT_EQ(read, metrics::FramePairs::Read::pair) << "frame " << frame1;
        EXPECT_EQ(frame1, frame2);
        const metrics::PsnrResult p = metrics::psnr(planes1, planes2);
        const metrics::SsimResult s = metrics::ssim(planes1, planes2);
        scores.push_back({p.psnrY, p.psnr, s.y, s.all});
    }
    return scores;
}

void expectDb(double expected, double actual, const std::string& what) {
    // Infinity needs its own branch: the difference of two infinities is NaN, which no tolerance
    // accepts. The sign is checked as well, since isinf is also true for minus infinity.
    if (std::isinf(expected))
        EXPECT_TRUE(std::isinf(actual) && actual > 0) << what << " " << actual;
    else
        EXPECT_NEAR(expected, actual, 0.01) << what;
}

struct PairCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::string makeA;   // ffmpeg output options for clip a (from the test pattern)
    std::string makeB;   // the same for clip b, made from a
    std::string scaleB;  // how ffmpeg is told to bring b to a's size
};

class MetricsAgainstFfmpeg : public testing::TestWithParam<PairCase> {};

TEST_P(MetricsAgainstFfmpeg, everyFramePairEqualsTheFilters) {
    const PairCase& c = GetParam();
    TempDir dir;
    const std::string a = dir.file("a.mkv"), b = dir.file("b.mkv");
    ASSERT_TRUE(runFfmpeg("-f lavfi -i testsrc2=size=320x180:rate=25 -frames:v 12 " + c.makeA +
                          " " + shellQuote(a)));
    ASSERT_TRUE(runFfmpeg("-i " + shellQuote(a) + " " + c.makeB + " " + shellQuote(b)));
    const std::vector<Scores> reference = ffmpegScores(dir, a, b, c.scaleB);
    const std::vector<Scores> ours = ourScores(a, b);
    ASSERT_EQ(reference.size(), 12u);
    ASSERT_EQ(ours.size(), reference.size());
    // Decoded on threads of their own, ahead of the measuring: the same pairs, the same
    // values to the last bit.
    const std::vector<Scores> readAhead = ourScores(a, b, 3);
    ASSERT_EQ(readAhead.size(), ours.size());
    for (std::size_t k = 0; k < ours.size(); ++k) {
        const std::string at = std::string(c.name) + " frame " + std::to_string(k);
        EXPECT_EQ(readAhead[k].psnrY, ours[k].psnrY) << at;
        EXPECT_EQ(readAhead[k].psnr, ours[k].psnr) << at;
        EXPECT_EQ(readAhead[k].ssimY, ours[k].ssimY) << at;
        EXPECT_EQ(readAhead[k].ssim, ours[k].ssim) << at;
        expectDb(reference[k].psnrY, ours[k].psnrY, "PSNR Y, " + at);
        expectDb(reference[k].psnr, ours[k].psnr, "PSNR, " + at);
        EXPECT_NEAR(reference[k].ssimY, ours[k].ssimY, 0.0005) << "SSIM Y, " << at;
        EXPECT_NEAR(reference[k].ssim, ours[k].ssim, 0.0005) << "SSIM, " << at;
    }
}

// Cases append to this string, and ffmpeg takes the last value of a repeated option: the yuv444
// case adds its own pixel format after the yuv420p set here.
const std::string x264 = "-c:v libx264 -preset ultrafast -pix_fmt yuv420p";
// FFV1 is lossless, so ten-bit samples reach the comparison exactly as the filters made them.
const std::string lossless10 = "-c:v ffv1 -pix_fmt yuv420p10le";

// The cases must keep 12 frames in both clips: oneFrameLater drops the first frame and repeats the
// last, 11 + 1 = 12. Where b has another size, scaleB brings it back to 320 x 180 for ffmpeg, and
// the tested code has to match that bicubic result on its own. The noisy and dark cases use -qp 0,
// lossless in x264, so the added noise is not smoothed away.
INSTANTIATE_TEST_SUITE_P(
    Pairs, MetricsAgainstFfmpeg,
    testing::Values(
        PairCase{"equal", x264 + " -crf 20", "-c copy", ""},
        PairCase{"blurred", x264 + " -crf 20", "-vf gblur=sigma=2 " + x264 + " -crf 20", ""},
        PairCase{"noisy", x264 + " -crf 20", "-vf noise=alls=30:allf=t " + x264 + " -qp 0", ""},
        // One frame later: every pair differs by the pattern's motion.
        PairCase{"oneFrameLater", x264 + " -crf 20",
                 "-vf trim=start_frame=1,setpts=PTS-STARTPTS,tpad=stop=1:stop_mode=clone " + x264,
                 ""},
        PairCase{"larger", x264 + " -crf 20", "-vf scale=480:270 " + x264 + " -crf 30",
                 "scale=320:180:flags=bicubic"},
        PairCase{"smaller", x264 + " -crf 20", "-vf scale=200:112 " + x264 + " -crf 30",
                 "scale=320:180:flags=bicubic"},
        // Dark pictures, where SSIM's stabilising constants weigh most.
        PairCase{"dark", "-vf lutyuv=y=val/40 " + x264 + " -crf 20",
                 "-vf noise=alls=8:allf=t " + x264 + " -qp 0", ""},
        PairCase{"tenBit", lossless10, "-vf noise=alls=20:allf=t " + lossless10, ""},
        PairCase{"tenBitEqual", lossless10, "-c copy", ""},
        PairCase{"yuv444", x264 + " -crf 10 -pix_fmt yuv444p",
                 "-vf boxblur=1 -c:v libx264 -preset ultrafast -pix_fmt yuv444p", ""}),
    [](const testing::TestParamInfo<PairCase>& info) { return info.param.name; });

// Equal pictures: infinite PSNR and SSIM exactly 1, in every format.
TEST(Metrics, equalPicturesGiveInfinityAndOne) {
    for (int depth : {8, 10, 16}) {
        video::Planes planes;
        planes.bitDepth = depth;
        planes.format = {0, 16, 16};
        planes.planes.resize(3);
        uint32_t seed = 7;  // unsigned: the generator wraps around
        for (int c = 0; c < 3; ++c) {
            video::Plane& plane = planes.planes[c];
            // The first plane is 16 x 16 and the other two are half that in each direction, as in
            // 4:2:0 video.
            plane.width = plane.height = c ? 8 : 16;
            for (int i = 0; i < plane.width * plane.height; ++i) {
                seed = seed * 1103515245 + 12345;
                // The low bits of such a generator repeat after few steps, so they are shifted
                // out. The mask keeps each sample within the maximum of the depth being tested.
                plane.samples.push_back(static_cast<uint16_t>((seed >> 8) & planes.maxValue()));
            }
        }
        // The same object stands on both sides, so any difference found would come from the
        // calculation itself.
        const metrics::PsnrResult p = metrics::psnr(planes, planes);
        EXPECT_TRUE(std::isinf(p.psnrY) && std::isinf(p.psnr)) << depth;
        EXPECT_EQ(p.mse, 0) << depth;
        const metrics::SsimResult s = metrics::ssim(planes, planes);
        EXPECT_DOUBLE_EQ(s.y, 1) << depth;
        EXPECT_DOUBLE_EQ(s.all, 1) << depth;
    }
}

// A plane of random samples of `depth` bits, or every sample `fill` (>= 0).
video::Plane planeOf(int width, int height, int depth, uint32_t seed, int fill = -1) {
    video::Plane plane{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        seed = seed * 1103515245 + 12345;  // unsigned: the generator wraps around
        const int value = fill >= 0 ? fill : static_cast<int>((seed >> 8) & ((1 << depth) - 1));
        plane.samples.push_back(static_cast<uint16_t>(value));
    }
    return plane;
}

// The vectorised sums (the x86-64 baseline build, and the AVX2 one where the processor has
// it) against the loops for any depth: the same sums and SSIMs to the last bit, on planes of
// odd sizes (rows that end inside a block, a run, a vector), random and at the extremes
// where 32-bit sums come closest to overflowing.
TEST(Metrics, vectorisedSumsEqualThePlainOnes) {
    std::vector<metrics::sums::Path> paths = {metrics::sums::Path::plain};
    if (metrics::sums::fastest() == metrics::sums::Path::avx2)
        paths.push_back(metrics::sums::Path::avx2);
    const struct {
        int width, height;
    } sizes[] = {{7, 9}, {8, 8}, {33, 17}, {257, 35}, {1029, 13}, {1921, 11}, {3, 300}};
    for (const auto& size : sizes)
        for (int depth : {8, 10, 12})
            for (int kind = 0; kind < 4; ++kind) {
                const int top = (1 << depth) - 1;
                // Random against random; random against its negative; all at the top
                // against all at the top; all at the top against all 0.
                const video::Plane a =
                    planeOf(size.width, size.height, depth, 11 + kind, kind >= 2 ? top : -1);
                video::Plane b = planeOf(size.width, size.height, depth, 97 + kind,
                                         kind == 2   ? top
                                         : kind == 3 ? 0
                                                     : -1);
                if (kind == 1)
                    for (std::size_t i = 0; i < b.samples.size(); ++i)
                        b.samples[i] = static_cast<uint16_t>(top - a.samples[i]);
                const std::string what =
                    std::to_string(size.width) + "x" + std::to_string(size.height) + ", " +
                    std::to_string(depth) + " bits, case " + std::to_string(kind);
                const double sse = metrics::squaredErrorOfAnyDepth(a, b);
                const double ssim = metrics::planeSsimOfAnyDepth(a, b, top);
                for (metrics::sums::Path path : paths) {
                    const std::string how = path == metrics::sums::Path::avx2 ? "AVX2" : "plain";
                    EXPECT_EQ(metrics::squaredError(a, b, path), sse) << what << ", " << how;
                    EXPECT_EQ(metrics::planeSsim(a, b, top, path), ssim) << what << ", " << how;
                }
            }
}

// Pictures of different formats are not compared: NaN, never a number that looks valid.
TEST(Metrics, decibelsAreWrittenWithTheDecimalsAskedAndEqualPicturesAsInf) {
    // The rows cover rounding up in the last decimal (41.23456 to 41.2346), a carry that adds a
    // digit (99.99996 to 100.0000), a small value that keeps its zeros, no decimal point at 0
    // decimals, and infinity, where the decimals have no effect.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {41.23456, 2, "41.23"},
        {41.23456, 4, "41.2346"},
        {7.0, 2, "7.00"},
        {0.004, 2, "0.00"},
        {99.99996, 4, "100.0000"},
        {100.0, 0, "100"},
        {std::numeric_limits<double>::infinity(), 2, "inf"},
        {std::numeric_limits<double>::infinity(), 4, "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(metrics::decibelText(c.value, c.decimals), c.text)
            << c.value << " " << c.decimals;
}

TEST(Metrics, picturesOfDifferentFormatsAreNotCompared) {
    video::Planes a, b;
    a.bitDepth = b.bitDepth = 8;
    a.format = {0, 8, 8};
    b.format = {0, 8, 4};
    a.planes = {video::Plane{8, 8, std::vector<uint16_t>(64, 10)}};
    // Half the height, 8 * 4 = 32 samples, but the same value 10 throughout. Comparing just the
    // shared rows would find a perfect match, so NaN shows that the formats decided the result.
    b.planes = {video::Plane{8, 4, std::vector<uint16_t>(32, 10)}};
    EXPECT_TRUE(std::isnan(metrics::psnr(a, b).psnr));
    EXPECT_TRUE(std::isnan(metrics::ssim(a, b).all));
}

}  // namespace
