// Raw video files (no header: size, rate and layout from the name) read as FFmpeg reads
// them with the same options, frame for frame, and seek exactly.
#include "Clips.h"
#include "video/Limits.h"
#include "video/RawName.h"
#include "video/VideoSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

using testsupport::makeBarcodeClip;
using testsupport::readBarcode;
using testsupport::TempDir;

namespace {

constexpr int kWidth = 320, kHeight = 180, kFrames = 40;

// A layout, the name its file is given (the name says the layout), and where a sample
// of component c at (x, y) lies in a frame of that layout (bytes from the frame's start).
struct Layout {
    const char* pixelFormat;
    const char* fileName;
    int bytesPerSample;
    std::size_t (*offset)(int x, int y, int c);
};

constexpr std::size_t kLuma = std::size_t{kWidth} * kHeight;

std::size_t planar(int x, int y, int c, int shiftX, int shiftY, int bytes) {
    const std::size_t chromaWidth = kWidth >> shiftX;
    const std::size_t chromaPlane = chromaWidth * (kHeight >> shiftY);
    if (c == 0) return (std::size_t{kWidth} * y + x) * bytes;
    return (kLuma + chromaPlane * (c - 1) + chromaWidth * (y >> shiftY) + (x >> shiftX)) * bytes;
}

const Layout kLayouts[] = {
    {"yuv420p", "clip_320x180_25.yuv", 1,
     [](int x, int y, int c) { return planar(x, y, c, 1, 1, 1); }},
    {"yuv422p", "clip_320x180_25_422.yuv", 1,
     [](int x, int y, int c) { return planar(x, y, c, 1, 0, 1); }},
    {"yuv444p", "clip_320x180_25.444", 1,
     [](int x, int y, int c) { return planar(x, y, c, 0, 0, 1); }},
    {"yuv420p10le", "clip_320x180_25_10bit.yuv", 2,
     [](int x, int y, int c) { return planar(x, y, c, 1, 1, 2); }},
    {"nv12", "clip_320x180_25.nv12", 1,
     [](int x, int y, int c) {
         return c == 0 ? std::size_t{kWidth} * y + x
                       : kLuma + std::size_t{kWidth} * (y / 2) + (x / 2) * 2 + (c - 1);
     }},
    {"rgb24", "clip_320x180_25.rgb", 1,
     [](int x, int y, int c) { return (std::size_t{kWidth} * y + x) * 3 + c; }},
    {"gray", "clip_320x180_25.gray", 1,
     [](int x, int y, int c) { return c == 0 ? std::size_t{kWidth} * y + x : 0; }},
};

std::string makeRawClip(TempDir& folder, const Layout& layout, int frames = kFrames) {
    const std::string path = folder.file(layout.fileName);
    const bool made = makeBarcodeClip(path, frames, kWidth, kHeight, 25,
                                      std::string("-f rawvideo -pix_fmt ") + layout.pixelFormat);
    return made ? path : "";
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int storedSample(const std::string& bytes, const Layout& layout, std::size_t frameBytes, int frame,
                 int x, int y, int c) {
    const std::size_t at = frameBytes * frame + layout.offset(x, y, c);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    return layout.bytesPerSample == 2 ? byte(at) | byte(at + 1) << 8 : byte(at);
}

// Each frame shown is the frame FFmpeg shows for the same file and options (within the
// rounding of its colour conversion), and the readout's values are the bytes stored.
TEST(RawFile, FramesAreWhatFfmpegReadsAndSamplesAreTheBytesStored) {
    TempDir folder;
    std::mt19937 random(7);
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.pixelFormat);
        const std::string path = makeRawClip(folder, layout);
        ASSERT_FALSE(path.empty());
        video::VideoSource source;
        ASSERT_TRUE(source.open(path)) << source.openError();
        EXPECT_TRUE(source.openNotice().empty());
        EXPECT_EQ(source.width(), kWidth);
        EXPECT_EQ(source.height(), kHeight);
        EXPECT_TRUE(source.frameCountKnown()) << "a raw file's frames are counted by its size";
        EXPECT_EQ(source.frameCount(), kFrames);
        EXPECT_DOUBLE_EQ(source.frameRate(), 25);
        EXPECT_DOUBLE_EQ(source.frameTime(10), 0.4);

        const std::string bytes = fileBytes(path);
        const std::size_t frameBytes = bytes.size() / kFrames;
        const bool grey = std::string(layout.pixelFormat) == "gray";
        for (int round = 0; round < 3; ++round) {
            const int frame = std::uniform_int_distribution<int>(0, kFrames - 1)(random);
            ASSERT_TRUE(source.seek(frame));
            // The decoded frame's values, read before its picture can take its place.
            ASSERT_TRUE(source.grab());
            for (auto [x, y] : {std::pair{0, 0}, std::pair{161, 77}, std::pair{319, 179}}) {
                video::DecodedSample sample;
                ASSERT_TRUE(source.decodedSample(frame, x, y, sample));
                EXPECT_EQ(sample.rgb, std::string(layout.pixelFormat) == "rgb24");
                EXPECT_EQ(sample.bitDepth, layout.bytesPerSample == 2 ? 10 : 8);
                // Grey pictures have Y alone.
                EXPECT_EQ(sample.components, grey ? 1 : 3);
                for (int c = 0; c < sample.components; ++c)
                    EXPECT_EQ(sample.values[c],
                              storedSample(bytes, layout, frameBytes, frame, x, y, c))
                        << "component " << c << " at " << x << "," << y;
            }
            cv::Mat picture;
            ASSERT_TRUE(source.retrieve(picture));
            EXPECT_EQ(readBarcode(picture), frame);
            const std::string inputOptions = std::string("-f rawvideo -pix_fmt ") +
                                             layout.pixelFormat +
                                             " -video_size 320x180 -framerate 25";
            const cv::Mat reference = testsupport::ffmpegPicture(
                path, kWidth, kHeight,
                testsupport::shellQuote("select=eq(n\\," + std::to_string(frame) + ")"),
                inputOptions);
            ASSERT_FALSE(reference.empty());
            EXPECT_LE(cv::norm(picture, reference, cv::NORM_INF), 2) << "frame " << frame;
        }
    }
}

// Seeks to random frames, forward and back, land exactly, whatever the decoder's threads.
TEST(RawFile, SeeksLandOnTheFrameAskedFor) {
    TempDir folder;
    const std::string path = makeRawClip(folder, kLayouts[3]);  // 10-bit 4:2:0
    ASSERT_FALSE(path.empty());
    for (int threads : {1, 0}) {
        video::VideoSource source;
        source.setDecoderThreads(threads);
        ASSERT_TRUE(source.open(path));
        std::mt19937 random(threads + 11);
        cv::Mat picture;
        for (int i = 0; i < 25; ++i) {
            const int frame = std::uniform_int_distribution<int>(0, kFrames - 1)(random);
            ASSERT_TRUE(source.seek(frame));
            ASSERT_TRUE(source.read(picture));
            EXPECT_EQ(readBarcode(picture), frame) << "threads " << threads;
            // And the frame after it, read on.
            if (frame + 1 < kFrames) {
                ASSERT_TRUE(source.read(picture));
                EXPECT_EQ(readBarcode(picture), frame + 1);
            }
        }
        EXPECT_FALSE(source.seek(kFrames));
        EXPECT_LT(source.framesDecoded(), 25 * 2 + 10) << "a seek decodes its frame alone";
    }
}

// A file that is not a whole number of frames: it says so in one line and shows its whole
// frames; the bytes after them are no frame.
TEST(RawFile, AFileCutShortShowsItsWholeFramesAndSaysSo) {
    TempDir folder;
    const std::string path = makeRawClip(folder, kLayouts[0], 10);
    ASSERT_FALSE(path.empty());
    const std::string bytes = fileBytes(path);
    const std::string cut = folder.file("cut_320x180_25.yuv");
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - bytes.size() / 20);

    video::VideoSource source;
    ASSERT_TRUE(source.open(cut)) << source.openError();
    EXPECT_EQ(source.openNotice(),
              "not a whole number of frames of 320x180 yuv420p (86400 bytes each): its 9 whole "
              "frames are shown");
    EXPECT_EQ(source.finalFrameCount(), 9);
    cv::Mat picture;
    ASSERT_TRUE(source.seek(8));
    ASSERT_TRUE(source.read(picture));
    EXPECT_EQ(readBarcode(picture), 8);
    EXPECT_FALSE(source.read(picture)) << "the part frame is not shown";
    EXPECT_FALSE(source.seek(9));

    // Less than one frame: refused, saying why.
    const std::string tiny = folder.file("tiny_320x180.yuv");
    std::ofstream(tiny, std::ios::binary) << bytes.substr(0, 1000);
    EXPECT_FALSE(source.open(tiny));
    EXPECT_EQ(source.openError(), "shorter than one frame of 320x180 yuv420p (86400 bytes)");
}

// A name claiming a picture past the bounds is refused as any video's header would be,
// before the file is read; a name without a size is refused saying what to give.
TEST(RawFile, NamesWithoutAUsableSizeAreRefusedInOneLine) {
    TempDir folder;
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {
        {"huge_20000x20000.yuv",
         "picture too large (20000 x 20000; at most 16384 on a side and 67 megapixels)"},
        {"wide_16385x16.yuv",
         "picture too large (16385 x 16; at most 16384 on a side and 67 megapixels)"},
        {"nosize.yuv",
         "raw video without a picture size: give it in the name (_1920x1080) or --size WxH"},
        {"odd_320x180_10bit.nv21", "no pixel format has what the name says (10 bits, .nv21)"},
    };
    for (const Case& c : cases) {
        const std::string path = folder.file(c.name);
        std::ofstream(path, std::ios::binary) << std::string(4096, '\x10');
        video::VideoSource source;
        EXPECT_FALSE(source.open(path)) << c.name;
        EXPECT_EQ(source.openError(), c.error);
    }
}

// The command line's size, layout and rate open a file whose name says none of them, and
// give way to what a name does say.
TEST(RawFile, TheCommandLineGivesWhatTheNameDoesNotSay) {
    TempDir folder;
    const std::string path = makeRawClip(folder, kLayouts[5], 5);  // rgb24
    ASSERT_FALSE(path.empty());
    const std::string plain = folder.file("plain.raw");
    ASSERT_EQ(std::rename(path.c_str(), plain.c_str()), 0);
    video::RawOptions given;
    given.width = kWidth;
    given.height = kHeight;
    given.pixelFormat = "rgb24";
    given.rate = {30000, 1001};
    video::setRawOptions(given);
    video::VideoSource source;
    ASSERT_TRUE(source.open(plain)) << source.openError();
    EXPECT_EQ(source.frameCount(), 5);
    EXPECT_NEAR(source.frameRate(), 29.97, 0.001);
    cv::Mat picture;
    ASSERT_TRUE(source.seek(3));
    ASSERT_TRUE(source.read(picture));
    EXPECT_EQ(readBarcode(picture), 3);
    // The name's own rate stands.
    const std::string named = folder.file("plain_50fps.raw");
    ASSERT_EQ(std::rename(plain.c_str(), named.c_str()), 0);
    ASSERT_TRUE(source.open(named));
    EXPECT_DOUBLE_EQ(source.frameRate(), 50);
    video::setRawOptions({});
}

// A raw file of any length opens at once: its frames are counted from its size, not read,
// and a seek to its last frame reads that frame alone (a sparse file of 100 GB here).
TEST(RawFile, AHugeFileOpensAndSeeksWithoutReadingIt) {
    TempDir folder;
    const std::string path = folder.file("long_1920x1080_50.yuv");
    const long long frameBytes = 1920LL * 1080 * 3 / 2;
    const long long frames = 100'000'000'000LL / frameBytes;
    std::ofstream{path};
    ASSERT_EQ(truncate(path.c_str(), frames * frameBytes), 0);
    video::VideoSource source;
    ASSERT_TRUE(source.open(path)) << source.openError();
    EXPECT_EQ(source.finalFrameCount(), frames);
    ASSERT_TRUE(source.seek(static_cast<int>(frames) - 1));
    cv::Mat picture;
    ASSERT_TRUE(source.read(picture));
    EXPECT_EQ(picture.cols, 1920);
    EXPECT_FALSE(source.read(picture));
    EXPECT_LE(source.recentBytes(), video::VideoSource::kRecentBytes);
    EXPECT_LE(source.framesDecoded(), 3);
}

}  // namespace
