// Files whose headers claim more than any real recording: each is refused in one line
// or handled within the bounds of video/Limits.h.
#include "Clips.h"
#include "video/Limits.h"
#include "video/VideoSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using testsupport::makeBarcodeClip;
using testsupport::readBarcode;
using testsupport::runFfmpeg;
using testsupport::shellQuote;
using testsupport::TempDir;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes `value` into `bytes` at `at`, most significant byte first or last.
void putNumber(std::string& bytes, size_t at, uint64_t value, size_t width, bool bigEndian) {
    for (size_t i = 0; i < width; ++i) {
        const size_t shift = 8 * (bigEndian ? width - 1 - i : i);
        bytes[at + i] = static_cast<char>((value >> shift) & 0xff);
    }
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKilobytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
    return -1;
}

bool makeGreyClip(const std::string& path, int width, int height, int frames) {
    return runFfmpeg("-f lavfi -i color=c=gray:r=10:s=" + std::to_string(width) + "x" +
                     std::to_string(height) + " -frames:v " + std::to_string(frames) +
                     " -c:v mjpeg " + shellQuote(path));
}

TEST(Bounds, PicturesPastTheBoundsAreRefusedInOneLine) {
    struct Case {
        const char* name;
        int width, height;
        bool refused;
    };
    const Case cases[] = {
        {"wide.avi", video::kMaxPictureSide + 16, 16, true},
        {"tall.mkv", 16, video::kMaxPictureSide + 16, true},
        {"too-many-pixels.avi", 8200, 8200, true},
        {"widest-allowed.avi", video::kMaxPictureSide, 16, false},
    };
    TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        ASSERT_TRUE(makeGreyClip(path, c.width, c.height, 2));
        video::VideoSource source;
        if (!c.refused) {
            ASSERT_TRUE(source.open(path)) << source.openError();
            EXPECT_EQ(source.width(), c.width);
            cv::Mat picture;
            EXPECT_TRUE(source.read(picture));
            continue;
        }
        EXPECT_FALSE(source.open(path));
        EXPECT_FALSE(source.isOpened());
        const std::string reason = source.openError();
        EXPECT_EQ(reason.rfind("picture too large (" + std::to_string(c.width) + " x " +
                                   std::to_string(c.height),
                               0),
                  0u)
            << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos);
    }
}

TEST(Bounds, AFramePastTheBoundsInTheMiddleOfAStreamIsNotDecoded) {
    // A stream whose header and first frames are small and whose next frames claim a
    // picture taller than the bounds (as damaged VP9 frame headers did under the fuzzer):
    // those frames are refused before the codec allocates them and read as failures in
    // their place; the frames around them read as ever.
    TempDir folder;
    const std::string small = folder.file("small.mkv"), tall = folder.file("tall.mkv");
    const std::string list = folder.file("list.txt"), path = folder.file("grows.mkv");
    ASSERT_TRUE(makeGreyClip(small, 64, 36, 3));
    ASSERT_TRUE(makeGreyClip(tall, 16, video::kMaxPictureSide + 600, 3));
    std::ofstream(list) << "file " << shellQuote(small) << "\nfile " << shellQuote(tall)
                        << "\nfile " << shellQuote(small) << "\n";
    ASSERT_TRUE(
        runFfmpeg("-f concat -safe 0 -i " + shellQuote(list) + " -c copy " + shellQuote(path)));

    video::VideoSource source;
    source.setDecoderThreads(1);
    ASSERT_TRUE(source.open(path)) << source.openError();
    ASSERT_EQ(source.finalFrameCount(), 9);
    cv::Mat picture;
    for (int frame = 0; frame < 9; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(source.nextFrameIndex(), frame);
        const bool read = source.read(picture);
        EXPECT_EQ(read, frame < 3 || frame >= 6);
        if (read) {
            EXPECT_EQ(picture.cols, 64);
            EXPECT_EQ(picture.rows, 36);
        }
    }
    EXPECT_FALSE(source.seek(4) && source.read(picture));
    ASSERT_TRUE(source.seek(7));
    EXPECT_TRUE(source.read(picture));
    EXPECT_EQ(picture.rows, 36);
}

// Matroska: the first cluster made of unknown size and its first block's size field set
// to the largest it can hold (256 MB for the 4 bytes a block of over 2 MB has).
void claimAGiantMatroskaBlock(std::string& bytes) {
    const size_t cluster = bytes.find("\x1f\x43\xb6\x75");
    ASSERT_NE(cluster, std::string::npos);
    const auto widthOf = [&bytes](size_t at) {  // an EBML number's bytes, from its first
        size_t width = 1;
        while (width <= 8 && !(static_cast<uint8_t>(bytes[at]) & (0x100 >> width))) ++width;
        return width;
    };
    const size_t clusterWidth = widthOf(cluster + 4);
    putNumber(bytes, cluster + 4, ~uint64_t{0}, clusterWidth, true);  // all ones: unknown
    const size_t block = bytes.find('\xa3', cluster + 4 + clusterWidth);
    ASSERT_NE(block, std::string::npos);
    const size_t width = widthOf(block + 1);
    ASSERT_EQ(width, 4u) << "the block is too small for a 4-byte size";
    putNumber(bytes, block + 1, (uint64_t{1} << 28) | ((uint64_t{1} << 28) - 16), width, true);
}

// MP4: the fourth sample's size in the sample table set to 1 GB (the largest the
// demuxer accepts there).
void claimAGiantMp4Sample(std::string& bytes) {
    const size_t table = bytes.find("stsz");
    ASSERT_NE(table, std::string::npos);
    putNumber(bytes, table + 16 + 4 * 3, 0x3ffffff0, 4, true);
}

// AVI: the first frame's chunk claims 2 GB.
void claimAGiantAviChunk(std::string& bytes) {
    const size_t chunk = bytes.find("00dc", bytes.find("movi"));
    ASSERT_NE(chunk, std::string::npos);
    putNumber(bytes, chunk + 4, 0x7ffffff0, 4, false);
}

TEST(Bounds, APacketClaimingGigabytesIsReadWithinBoundedMemory) {
    // A frame whose container claims it takes gigabytes: the demuxers read a packet only
    // as far as the file goes, so the source opens (or is refused in one line) and reads
    // with memory far below the claim. Peak memory is measured from a reset of the peak.
    struct Case {
        const char* name;
        const char* codec;
        int width, height;
        std::function<void(std::string&)> claim;
    };
    const Case cases[] = {
        {"block.mkv", "-c:v rawvideo -pix_fmt yuv420p", 1920, 1080, claimAGiantMatroskaBlock},
        {"sample.mp4", "-c:v libx264 -g 5", 320, 240, claimAGiantMp4Sample},
        {"chunk.avi", "-c:v mjpeg", 320, 240, claimAGiantAviChunk},
    };
    constexpr long kLargestGrowthKb = 128 * 1024;  // the smallest claim is 256 MB
    TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        ASSERT_TRUE(runFfmpeg("-f lavfi -i testsrc2=r=10:s=" + std::to_string(c.width) + "x" +
                              std::to_string(c.height) + " -frames:v 6 " + c.codec + " " +
                              shellQuote(path)));
        std::string bytes = readFile(path);
        c.claim(bytes);
        if (::testing::Test::HasFatalFailure()) return;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

        // Writing 5 to clear_refs starts the peak (VmHWM) again from what is held now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKilobytes("VmRSS");
        ASSERT_LE(statusKilobytes("VmHWM") - before, 1024) << "the peak could not be reset";
        {
            video::VideoSource source;
            if (!source.open(path)) {
                EXPECT_EQ(source.openError().find('\n'), std::string::npos);
                EXPECT_FALSE(source.openError().empty());
            } else {
                const int frames = source.finalFrameCount();
                EXPECT_GE(frames, 1);
                EXPECT_LE(frames, 6);
                cv::Mat picture;
                int read = 0;
                for (int frame = 0; frame < frames; ++frame) {
                    SCOPED_TRACE(frame);
                    ASSERT_EQ(source.nextFrameIndex(), frame);
                    if (!source.read(picture)) continue;
                    ++read;
                    EXPECT_EQ(picture.cols, c.width);
                    EXPECT_EQ(picture.rows, c.height);
                }
                EXPECT_GE(read, 1) << "the frames the claim does not touch still read";
                EXPECT_LT(read, 6) << "the claim changed nothing: the file was not patched";
                for (int frame : {frames - 1, 0}) source.seek(frame) && source.read(picture);
            }
        }
        const long growth = statusKilobytes("VmHWM") - before;
        std::printf("%s: peak memory %ld kB over what was held before\n", c.name, growth);
        EXPECT_LT(growth, kLargestGrowthKb);
    }
}

TEST(Bounds, AnAbsurdFrameCountInTheHeaderIsNeverShown) {
    // An AVI whose headers claim two thousand million frames: the count shown before the
    // frames are counted stays within the bound, and the count found is the true one.
    TempDir folder;
    const std::string path = folder.file("claims.avi");
    ASSERT_TRUE(makeBarcodeClip(path, 30, 160, 90, 30, "-c:v mjpeg -q:v 3"));
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The main header's total frames is the fifth word after "avih" and its size; the
    // stream header's length the ninth after "strh".
    const auto patch = [&bytes](const char* tag, size_t wordsAfter, uint32_t value) {
        const size_t at = bytes.find(tag);
        ASSERT_NE(at, std::string::npos) << tag;
        for (size_t i = 0; i < 4; ++i)
            bytes[at + 8 + 4 * wordsAfter + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    patch("avih", 4, 2000000000u);
    patch("strh", 8, 2000000000u);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    video::VideoSource source;
    ASSERT_TRUE(source.open(path));
    EXPECT_GE(source.frameCount(), 1);
    EXPECT_LE(source.frameCount(), video::kMaxFrames);
    EXPECT_EQ(source.finalFrameCount(), 30);
    EXPECT_FALSE(source.seek(1000));
    cv::Mat picture;
    ASSERT_TRUE(source.seek(29));
    ASSERT_TRUE(source.read(picture));
    EXPECT_EQ(readBarcode(picture), 29);
}

TEST(Bounds, RepeatedAndJumpingTimestampsKeepEveryReadInStep) {
    // Two frames that repeat the timestamp before them and a jump of a thousand seconds:
    // every frame is shown (as a full decode delivers them), every read moves by one frame,
    // and a seek to any frame, those sharing a timestamp included, gives the picture
    // reading on from the start gave.
    TempDir folder;
    const std::string clip = folder.file("clip.mkv");
    const std::string path = folder.file("timestamps.mkv");
    ASSERT_TRUE(makeBarcodeClip(clip, 30, 160, 90, 30, "-c:v mjpeg -q:v 3"));
    ASSERT_TRUE(runFfmpeg("-i " + shellQuote(clip) +
                          " -c copy -bsf:v \"setts=ts=if(eq(N\\,10)+eq(N\\,15)\\,PREV_OUTPTS\\,"
                          "if(gte(N\\,20)\\,TS+1000000\\,TS))\" " +
                          shellQuote(path)));

    video::VideoSource source;
    source.setDecoderThreads(1);
    ASSERT_TRUE(source.open(path));
    const int frames = source.finalFrameCount();
    EXPECT_EQ(frames, 30);
    std::vector<int> shown;
    cv::Mat picture;
    for (int frame = 0; frame < frames; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(source.nextFrameIndex(), frame);
        ASSERT_TRUE(source.read(picture));
        shown.push_back(readBarcode(picture));
        if (frame > 0) {
            EXPECT_GT(shown[frame], shown[frame - 1]);
        }
    }
    EXPECT_FALSE(source.read(picture));
    EXPECT_EQ(shown.back(), 29);
    for (int frame : {29, 20, 19, 16, 15, 14, 11, 10, 9, 0}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(source.seek(frame));
        ASSERT_TRUE(source.read(picture));
        EXPECT_EQ(readBarcode(picture), shown[frame]);
    }
}

}  // namespace
