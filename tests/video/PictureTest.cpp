// The picture a frame is shown as: the colours its file's matrix and range give, turned
// and shaped the way its file says. Each case is a clip of flat colour bars made here,
// compared by its pixels with ffmpeg's own picture of the same frame.
#include "Clips.h"
#include "video/VideoSource.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <vector>

using testsupport::ffmpegPicture;
using testsupport::runFfmpeg;
using testsupport::shellQuote;
using testsupport::TempDir;

namespace {

constexpr double kLeastPsnr = 40;  // dB, against ffmpeg's own picture

struct PictureCase {
    std::string name;    // the clip's file name; the container follows its extension
    std::string size;    // as stored
    std::string making;  // ffmpeg's options that encode and tag the bars
    std::string
        reading;        // the filter with which ffmpeg reads them right (matrix, range); "" for RGB
    int width, height;  // as shown
    double aspect;      // the width a player shows the picture at, divided by its height
    int clockwise = 0;  // the turn the file's display matrix asks for (mp4 only)
};

/// Makes a one-frame clip of flat colour bars (black levels just below and above black among them).
bool makeBars(const std::string& path, const std::string& size, const std::string& making) {
    return runFfmpeg("-f lavfi -i smptehdbars=rate=30:size=" + size + " -frames:v 1 " + making +
                     " " + shellQuote(path));
}

/// Writes a display matrix into the track header of a one-track mp4 file made by ffmpeg
/// (which writes the identity there), as a phone does: the picture is to be shown
/// mirrored left to right when `mirrored`, then turned `clockwise` degrees (a right angle).
bool setDisplayMatrix(const std::string& path, int clockwise, bool mirrored) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    // A shown point is (a x + c y, b x + d y) of the stored point (x, y), y downwards.
    int a = mirrored ? -1 : 1, b = 0, c = 0, d = 1;
    for (int turn = 0; turn < clockwise / 90;
         ++turn) {  // a quarter turn clockwise: (x, y) -> (-y, x)
        const int a0 = a, c0 = c;
        a = -b, c = -d;
        b = a0, d = c0;
    }
    // The track header: size, "tkhd", 40 bytes of version 0 fields, then the matrix:
    // a b u c d v x y w, 32-bit big-endian, a to d in 16.16 (the shift x y is not read).
    const std::size_t header = bytes.find("tkhd");
    if (header == std::string::npos || header < 4 || bytes.size() < header + 80) return false;
    const std::size_t matrix = header - 4 + 48;
    auto put = [&bytes](std::size_t at, int value) {
        const auto fixed = static_cast<uint32_t>(value * 65536);
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(fixed >> (24 - 8 * i));
    };
    put(matrix, a);
    put(matrix + 4, b);
    put(matrix + 12, c);
    put(matrix + 16, d);
    std::ofstream(path, std::ios::binary) << bytes;
    return true;
}

std::vector<PictureCase> pictureCases() {
    const std::string x264 = "-c:v libx264 -qp 0 ";
    const std::string bt709 = " -colorspace bt709 -color_primaries bt709 -color_trc bt709";
    const std::string fullRange = " -vf scale=out_range=pc -color_range pc";
    const std::string read709 = "scale=in_color_matrix=bt709:in_range=tv";
    const std::string read601 = "scale=in_color_matrix=bt601:in_range=tv";
    return {
        // High definition, tagged or not: BT.709.
        {"hd-bt709.mp4", "1280x720", x264 + "-pix_fmt yuv420p" + bt709, read709, 1280, 720,
         16.0 / 9},
        {"hd-untagged.mp4", "1920x1080", x264 + "-pix_fmt yuv420p", read709, 1920, 1080, 16.0 / 9},
        {"prores-hd-untagged.mov", "1920x1080", "-c:v prores_ks -profile:v 2 -pix_fmt yuv422p10le",
         read709, 1920, 1080, 16.0 / 9},
        // Standard definition, tagged or not: BT.601.
        {"sd-bt601.mp4", "720x480", x264 + "-pix_fmt yuv420p -colorspace smpte170m", read601, 720,
         480, 1.5},
        {"sd-untagged.mkv", "640x480", x264 + "-pix_fmt yuv420p", read601, 640, 480, 4.0 / 3},
        // The other matrices, named by the file.
        {"bt709-sd.mp4", "640x360", x264 + "-pix_fmt yuv420p" + bt709, read709, 640, 360, 16.0 / 9},
        {"bt601-hd.mp4", "1280x720", x264 + "-pix_fmt yuv420p -colorspace bt470bg", read601, 1280,
         720, 16.0 / 9},
        {"smpte240m.mp4", "640x480", x264 + "-pix_fmt yuv420p -colorspace smpte240m",
         "scale=in_color_matrix=smpte240m:in_range=tv", 640, 480, 4.0 / 3},
        {"fcc.mp4", "640x480", x264 + "-pix_fmt yuv420p -colorspace fcc",
         "scale=in_color_matrix=fcc:in_range=tv", 640, 480, 4.0 / 3},
        {"bt2020-12bit.mkv", "1280x720", "-c:v ffv1 -pix_fmt yuv444p12le -colorspace bt2020nc",
         "scale=in_color_matrix=bt2020:in_range=tv", 1280, 720, 16.0 / 9},
        // Full range, 8 and 10 bits (blacks below 16 and whites above 235 are colours of their
        // own).
        {"full-8bit.mp4", "1280x720", x264 + "-pix_fmt yuv420p" + bt709 + fullRange,
         "scale=in_color_matrix=bt709:in_range=pc", 1280, 720, 16.0 / 9},
        {"full-10bit.mp4", "1280x720", x264 + "-pix_fmt yuv420p10le" + bt709 + fullRange,
         "scale=in_color_matrix=bt709:in_range=pc", 1280, 720, 16.0 / 9},
        {"full-10bit-sd-untagged.mkv", "640x480", x264 + "-pix_fmt yuv420p10le" + fullRange,
         "scale=in_color_matrix=bt601:in_range=pc", 640, 480, 4.0 / 3},
        {"mjpeg.avi", "640x480", "-c:v mjpeg -q:v 2 -pix_fmt yuvj422p",
         "scale=in_color_matrix=bt601:in_range=pc", 640, 480, 4.0 / 3},
        // Chroma at full height (4:2:2) and full resolution (4:4:4).
        {"422-hd.mp4", "1280x720", x264 + "-pix_fmt yuv422p" + bt709, read709, 1280, 720, 16.0 / 9},
        {"444-sd.mp4", "640x360", x264 + "-pix_fmt yuv444p", read601, 640, 360, 16.0 / 9},
        // RGB already: the colours as stored.
        {"rgb-png.mkv", "640x360", "-c:v png -pix_fmt rgb24", "", 640, 360, 16.0 / 9},
        {"rgb-ffv1-hd.mkv", "1280x720", "-c:v ffv1 -pix_fmt bgr0", "", 1280, 720, 16.0 / 9},
        {"rgb-x264-hd.mkv", "1280x720", "-c:v libx264rgb -qp 0 -pix_fmt bgr24", "", 1280, 720,
         16.0 / 9},
        // Turned by the file's display matrix, as phones record (ffmpeg turns them itself).
        {"rotated-90.mp4", "640x360", x264 + "-pix_fmt yuv420p", read601, 360, 640, 9.0 / 16, 90},
        {"rotated-270.mp4", "640x360", x264 + "-pix_fmt yuv420p", read601, 360, 640, 9.0 / 16, 270},
        {"rotated-180-hd.mp4", "1280x720", x264 + "-pix_fmt yuv420p", read709, 1280, 720, 16.0 / 9,
         180},
        {"phone-portrait-hevc.mp4", "1920x1080",
         "-c:v libx265 -x265-params lossless=1:log-level=none -pix_fmt yuv420p -tag:v hvc1" + bt709,
         read709, 1080, 1920, 9.0 / 16, 90},
        // Pixels that are not square: shown 16:9 and 4:3 from the same stored size.
        {"anamorphic-16x9.mp4", "720x576", x264 + "-pix_fmt yuv420p -vf setsar=64/45", read601, 720,
         576, 16.0 / 9},
        {"pal-4x3.mkv", "720x576", x264 + "-pix_fmt yuv420p -vf setsar=16/15", read601, 720, 576,
         4.0 / 3},
        {"anamorphic-rotated-90.mp4", "480x360", x264 + "-pix_fmt yuv420p -vf setsar=4/3", read601,
         360, 480, 9.0 / 16, 90},
    };
}

double psnr(const cv::Mat& picture, const cv::Mat& reference) {
    cv::Mat colours = picture;
    if (picture.channels() == 4) cv::cvtColor(picture, colours, cv::COLOR_BGRA2BGR);
    return cv::PSNR(colours, reference);
}

// Every kind of file is shown with the colours its own matrix and range give (RGB ones as
// they are), turned and shaped as a player shows it, in both pixel layouts.
TEST(Picture, ColoursOrientationAndShapeAreThoseAPlayerGives) {
    TempDir folder;
    for (const PictureCase& c : pictureCases()) {
        SCOPED_TRACE(c.name);
        const std::string clip = folder.file(c.name);
        ASSERT_TRUE(makeBars(clip, c.size, c.making));
        if (c.clockwise != 0) {
            ASSERT_TRUE(setDisplayMatrix(clip, c.clockwise, false));
        }
        const cv::Mat reference = ffmpegPicture(clip, c.width, c.height, c.reading);
        ASSERT_FALSE(reference.empty());
        for (video::PixelLayout layout : {video::PixelLayout::bgr, video::PixelLayout::bgrx}) {
            video::VideoSource source;
            ASSERT_TRUE(source.open(clip));
            EXPECT_EQ(source.width(), c.width);
            EXPECT_EQ(source.height(), c.height);
            EXPECT_NEAR(source.displayAspectRatio(), c.aspect, 0.001);
            source.setPixelLayout(layout);
            cv::Mat picture;
            ASSERT_TRUE(source.read(picture));
            ASSERT_EQ(picture.size(), reference.size());
            EXPECT_GE(psnr(picture, reference), kLeastPsnr)
                << (layout == video::PixelLayout::bgr ? "BGR" : "BGRx");
        }
    }
}

// A picture delivered smaller (the size it is shown at) is bounded on the axes as shown,
// and takes the shape the caller asks for, whatever the shape of the stored pixels.
TEST(Picture, ShrunkPicturesAreTurnedAndTakeTheShapeAskedFor) {
    TempDir folder;
    struct Case {
        std::string name, size, making;
        int clockwise;
        int boundWidth, boundHeight;
        int width, height;        // delivered
        int ownWidth, ownHeight;  // as shown, unshrunk
    } cases[] = {
        {"rotated-90.mp4", "640x360", "-c:v libx264 -qp 0 -pix_fmt yuv444p", 90, 180, 320, 180, 320,
         360, 640},
        {"rotated-270.mp4", "640x360", "-c:v libx264 -qp 0 -pix_fmt yuv444p", 270, 200, 0, 200, 640,
         360, 640},
        // A 16:9 picture stored 720 x 576, shown at 570 x 321 (as the player shows it).
        {"anamorphic.mp4", "720x576", "-c:v libx264 -qp 0 -pix_fmt yuv444p -vf setsar=64/45", 0,
         570, 321, 570, 321, 720, 576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clip = folder.file(c.name);
        ASSERT_TRUE(makeBars(clip, c.size, c.making));
        if (c.clockwise != 0) {
            ASSERT_TRUE(setDisplayMatrix(clip, c.clockwise, false));
        }
        const cv::Mat own =
            ffmpegPicture(clip, c.ownWidth, c.ownHeight, "scale=in_color_matrix=bt601:in_range=tv");
        ASSERT_FALSE(own.empty());
        cv::Mat reference;
        cv::resize(own, reference, cv::Size(c.width, c.height), 0, 0, cv::INTER_AREA);
        video::VideoSource source;
        ASSERT_TRUE(source.open(clip));
        source.setPixelLayout(video::PixelLayout::bgrx);
        source.setLargestPictureSize(c.boundWidth, c.boundHeight);
        cv::Mat picture;
        ASSERT_TRUE(source.read(picture));
        ASSERT_EQ(picture.size(), cv::Size(c.width, c.height));
        EXPECT_GE(psnr(picture, reference), 30) << "the bars in their places";
    }
}

// Mirrored pictures (some cameras and editors store them so): ffmpeg itself shows them
// unmirrored, so it is asked to mirror and turn them.
TEST(Picture, AMirroredFileIsShownMirrored) {
    TempDir folder;
    const struct {
        const char* name;
        int clockwise;
        const char* turning;  // ffmpeg's filters that do the same
        int width, height;
    } cases[] = {
        {"mirrored.mp4", 0, "hflip", 640, 360},
        {"mirrored-90.mp4", 90, "hflip,transpose=clock", 360, 640},
        {"mirrored-180.mp4", 180, "vflip", 640, 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clip = folder.file(c.name);
        ASSERT_TRUE(makeBars(clip, "640x360", "-c:v libx264 -qp 0 -pix_fmt yuv444p"));
        ASSERT_TRUE(setDisplayMatrix(clip, c.clockwise, true));
        const cv::Mat reference = ffmpegPicture(
            clip, c.width, c.height,
            std::string(c.turning) + ",scale=in_color_matrix=bt601:in_range=tv", "-noautorotate");
        ASSERT_FALSE(reference.empty());
        video::VideoSource source;
        ASSERT_TRUE(source.open(clip));
        EXPECT_EQ(source.width(), c.width);
        EXPECT_NEAR(source.displayAspectRatio(), static_cast<double>(c.width) / c.height, 0.001);
        cv::Mat picture;
        ASSERT_TRUE(source.read(picture));
        ASSERT_EQ(picture.size(), reference.size());
        EXPECT_GE(psnr(picture, reference), kLeastPsnr);
    }
}

// A file that cannot be shown says why, in plain words.
TEST(Picture, AFileThatCannotBeOpenedSaysWhy) {
    TempDir folder;
    std::ofstream(folder.file("text.mp4"))
        << "This is not a video, only some text pretending to be one.\n";
    std::ofstream(folder.file("empty.mp4"));
    mkdir(folder.file("folder.mp4").c_str(), 0755);
    ASSERT_TRUE(runFfmpeg("-f lavfi -i sine=frequency=440:duration=1 -c:a aac " +
                          shellQuote(folder.file("audio.mp4"))));
    // A video stream of a codec no decoder knows: an mkv with its codec's name changed.
    ASSERT_TRUE(makeBars(folder.file("h264.mkv"), "320x240", "-c:v libx264"));
    {
        std::ifstream in(folder.file("h264.mkv"), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::size_t codec = bytes.find("V_MPEG4/ISO/AVC");
        ASSERT_NE(codec, std::string::npos);
        bytes.replace(codec, 15, "V_UNKNOWN/CODEC");
        std::ofstream(folder.file("unknown-codec.mkv"), std::ios::binary) << bytes;
    }
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"missing.mp4", "not found"},     {"text.mp4", "not a video"},
        {"empty.mp4", "not a video"},     {"folder.mp4", "not a video"},
        {"audio.mp4", "no video stream"}, {"unknown-codec.mkv", "codec not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        video::VideoSource source;
        EXPECT_FALSE(source.open(folder.file(c.name)));
        EXPECT_EQ(source.openError(), c.reason);
        EXPECT_EQ(source.displayAspectRatio(), 0);
        // Opening a good file afterwards forgets the reason.
        ASSERT_TRUE(source.open(folder.file("h264.mkv")));
        EXPECT_EQ(source.openError(), "");
        EXPECT_NEAR(source.displayAspectRatio(), 4.0 / 3, 0.001);
    }
}

}  // namespace
