// Each scope is FFmpeg's own filter of that name with its defaults, on the decoded frame
// in its own pixel format and bit depth: the ffmpeg binary's output is the reference.
#include "video/Scope.h"
#include "video/VideoSource.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "Clips.h"

namespace {

using testsupport::runFfmpeg;
using testsupport::shellQuote;
using video::ScopeKind;

/// The bytes of a file.
std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A frame's planes as raw video lays them out: plane after plane, rows without padding.
std::vector<unsigned char> rawBytes(const AVFrame* frame) {
    std::vector<unsigned char> bytes;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    const int bytesPerSample = desc->comp[0].depth > 8 ? 2 : 1;
    for (int plane = 0; plane < av_pix_fmt_count_planes(static_cast<AVPixelFormat>(frame->format));
         ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        const int width = chroma ? AV_CEIL_RSHIFT(frame->width, desc->log2_chroma_w) : frame->width;
        const int height =
            chroma ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
        for (int y = 0; y < height; ++y) {
            const unsigned char* row = frame->data[plane] + y * frame->linesize[plane];
            bytes.insert(bytes.end(), row, row + width * bytesPerSample);
        }
    }
    return bytes;
}

/// What ffmpeg's own filters give for frame `n` of the clip, as raw video of `pixelFormat`.
std::vector<unsigned char> ffmpegOutput(const std::string& clip, int n, const std::string& filters,
                                        const std::string& pixelFormat,
                                        const testsupport::TempDir& dir) {
    const std::string out = dir.file("reference.raw");
    if (!runFfmpeg("-i " + shellQuote(clip) + " -vf 'select=eq(n\\," + std::to_string(n) + ")," +
                   filters + "' -frames:v 1 -f rawvideo -pix_fmt " + pixelFormat + " " +
                   shellQuote(out)))
        return {};
    return fileBytes(out);
}

struct Source {
    video::VideoSource source;
    video::FrameRef frame;
    /// Frame n of the clip, as decoded.
    bool open(const std::string& clip, int n) {
        cv::Mat picture;
        return source.open(clip) && source.seek(n) && source.read(picture, frame) && !frame.empty();
    }
};

// Every scope of 8-bit and 10-bit frames, whole and cut to a part (an odd corner among
// them), is the filter's output byte for byte, and its picture for showing and saving is
// ffmpeg's own conversion of it.
TEST(Scope, IsFfmpegsFilterOfTheDecodedFrame) {
    testsupport::TempDir dir;
    struct Clip {
        const char* pixelFormat;
        const char* scopeFormat;  ///< what the filters give for it
        int levels;               ///< 2 to the bit depth
    } clips[] = {{"yuv420p", "yuv444p", 256}, {"yuv420p10le", "yuv444p10le", 1024}};
    struct Case {
        ScopeKind kind;
        cv::Rect crop;
    } cases[] = {
        {ScopeKind::waveform, {}},
        {ScopeKind::vectorscope, {}},
        {ScopeKind::histogram, {}},
        {ScopeKind::waveform, {33, 17, 101, 64}},
        {ScopeKind::vectorscope, {1, 3, 120, 90}},
        {ScopeKind::histogram, {160, 120, 160, 120}},
    };
    for (const Clip& c : clips) {
        const std::string clip = dir.file(std::string("colours-") + c.pixelFormat + ".mkv");
        // Lossless, so the frame ffmpeg decodes is the frame the source decodes, exactly.
        ASSERT_TRUE(
            runFfmpeg("-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 8 -c:v ffv1 "
                      "-pix_fmt " +
                      std::string(c.pixelFormat) + " " + shellQuote(clip)));
        Source source;
        ASSERT_TRUE(source.open(clip, 5));
        EXPECT_EQ(source.frame.get()->format, av_get_pix_fmt(c.pixelFormat));
        video::ScopeMaker maker;
        for (const Case& k : cases) {
            const std::string name = video::scopeName(k.kind);
            SCOPED_TRACE(std::string(c.pixelFormat) + " " + name + " crop " +
                         std::to_string(k.crop.width) + "x" + std::to_string(k.crop.height));
            video::FrameRef made;
            ASSERT_TRUE(maker.measure(source.frame.get(), {}, k.kind, k.crop, made))
                << maker.error();
            const AVFrame* scope = made.get();
            cv::Mat bgr;
            ASSERT_TRUE(maker.toBgr(scope, bgr)) << maker.error();
            const std::string crop = k.crop.empty() ? ""
                                                    : "crop=" + std::to_string(k.crop.width) + ":" +
                                                          std::to_string(k.crop.height) + ":" +
                                                          std::to_string(k.crop.x) + ":" +
                                                          std::to_string(k.crop.y) + ":exact=1,";
            const std::vector<unsigned char> reference =
                ffmpegOutput(clip, 5, crop + name, c.scopeFormat, dir);
            ASSERT_FALSE(reference.empty());
            EXPECT_EQ(scope->format, av_get_pix_fmt(c.scopeFormat));
            EXPECT_TRUE(rawBytes(scope) == reference) << "the filter's own output, byte for byte";

            // The filter's own size: the waveform as wide as the part measured and a level
            // high per value, the vectorscope a level square, the histogram 3 x (200 + 12)
            // rows of levels.
            const int width = k.crop.empty() ? 320 : k.crop.width;
            const cv::Size expected = k.kind == ScopeKind::waveform ? cv::Size(width, c.levels)
                                      : k.kind == ScopeKind::vectorscope
                                          ? cv::Size(c.levels, c.levels)
                                          : cv::Size(c.levels, 636);
            EXPECT_EQ(bgr.size(), expected);
            const std::vector<unsigned char> referenceBgr =
                ffmpegOutput(clip, 5, crop + name + ",format=bgr24", "bgr24", dir);
            ASSERT_EQ(referenceBgr.size(), bgr.total() * 3);
            const cv::Mat ffmpegBgr(bgr.size(), CV_8UC3,
                                    const_cast<unsigned char*>(referenceBgr.data()));
            EXPECT_EQ(cv::norm(bgr, ffmpegBgr, cv::NORM_INF), 0) << "ffmpeg's conversion too";
        }
    }
}

// A frame stored turned (a phone's portrait clip) is measured as shown, the way ffmpeg turns
// it by itself; a crop counts in pixels of the turned picture.
TEST(Scope, MeasuresTheFrameTurnedAsShown) {
    testsupport::TempDir dir;
    const std::string stored = dir.file("stored.mp4"), turned = dir.file("turned.mp4");
    ASSERT_TRUE(
        runFfmpeg("-f lavfi -i testsrc2=size=320x180:rate=25 -frames:v 3 -c:v libx264 "
                  "-qp 0 -pix_fmt yuv420p " +
                  shellQuote(stored)));
    ASSERT_TRUE(runFfmpeg("-i " + shellQuote(stored) + " -c copy -metadata:s:v:0 rotate=90 " +
                          shellQuote(turned)));
    Source source;
    ASSERT_TRUE(source.open(turned, 1));
    ASSERT_EQ(source.source.width(), 180) << "the clip is shown turned";
    video::ScopeMaker maker;
    for (const cv::Rect& crop : {cv::Rect(), cv::Rect(10, 200, 90, 100)}) {
        video::FrameRef made;
        ASSERT_TRUE(maker.measure(source.frame.get(), source.source.orientation(),
                                  ScopeKind::waveform, crop, made))
            << maker.error();
        const std::string cut = crop.empty() ? "" : "crop=90:100:10:200:exact=1,";
        const std::vector<unsigned char> reference =
            ffmpegOutput(turned, 1, cut + "waveform", "yuv444p", dir);
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(made.get()->width, crop.empty() ? 180 : 90);
        EXPECT_TRUE(rawBytes(made.get()) == reference);
    }
}

/// A yuv444p scope-like frame: black (16, 128, 128) with these pixels set.
struct Pixel {
    int x, y, luma, u, v;
};
video::FrameRef blackWith(int width, int height, std::initializer_list<Pixel> pixels) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV444P;
    frame->width = width;
    frame->height = height;
    EXPECT_GE(av_frame_get_buffer(frame, 0), 0);
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < height; ++y)
            std::memset(frame->data[p] + y * frame->linesize[p], p == 0 ? 16 : 128, width);
    for (const Pixel& pixel : pixels) {
        frame->data[0][pixel.y * frame->linesize[0] + pixel.x] = static_cast<uint8_t>(pixel.luma);
        frame->data[1][pixel.y * frame->linesize[1] + pixel.x] = static_cast<uint8_t>(pixel.u);
        frame->data[2][pixel.y * frame->linesize[2] + pixel.x] = static_cast<uint8_t>(pixel.v);
    }
    video::FrameRef ref(frame);
    av_frame_free(&frame);
    return ref;
}

// Shown smaller, a scope keeps its thin traces as bright and in their own colours (the
// brightest pixel of each block, all its components); shown larger, every pixel is a
// sharp block.
TEST(Scope, PictureKeepsTracesWhereShrunkAndSharpBlocksWhereEnlarged) {
    video::ScopeMaker maker;
    // A green trace pixel (low U and V) beside black, and a white one: in 2 x 2 blocks.
    const video::FrameRef scope =
        blackWith(8, 4, {{1, 0, 150, 44, 21}, {6, 3, 235, 128, 128}, {7, 3, 100, 200, 200}});
    cv::Mat exact, shown;
    ASSERT_TRUE(maker.toBgr(scope.get(), exact));
    ASSERT_TRUE(maker.picture(scope.get(), {4, 2}, shown)) << maker.error();
    ASSERT_EQ(shown.size(), cv::Size(4, 2));
    EXPECT_EQ(shown.at<cv::Vec3b>(0, 0), exact.at<cv::Vec3b>(0, 1)) << "green, as bright";
    EXPECT_EQ(shown.at<cv::Vec3b>(1, 3), exact.at<cv::Vec3b>(3, 6)) << "the white, not the other";
    EXPECT_EQ(shown.at<cv::Vec3b>(1, 0), exact.at<cv::Vec3b>(3, 0)) << "black stays black";

    ASSERT_TRUE(maker.picture(scope.get(), {24, 8}, shown));
    ASSERT_EQ(shown.size(), cv::Size(24, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(shown.at<cv::Vec3b>(y, x), exact.at<cv::Vec3b>(y / 2, x / 3))
                << "nearest at " << x << "," << y;
    // Shrunk one way, enlarged the other.
    ASSERT_TRUE(maker.picture(scope.get(), {4, 8}, shown));
    EXPECT_EQ(shown.at<cv::Vec3b>(7, 3), exact.at<cv::Vec3b>(3, 6));
}

TEST(Scope, NamesAreTheFiltersAndNothingElse) {
    for (ScopeKind kind : {ScopeKind::waveform, ScopeKind::vectorscope, ScopeKind::histogram})
        EXPECT_EQ(video::scopeNamed(video::scopeName(kind)), kind);
    EXPECT_EQ(video::scopeNamed("waveform,drawbox"), std::nullopt);
    EXPECT_EQ(video::scopeNamed(""), std::nullopt);
    video::ScopeMaker maker;
    cv::Mat bgr;
    EXPECT_FALSE(maker.make(nullptr, {}, ScopeKind::waveform, {}, bgr));
    EXPECT_FALSE(maker.error().empty());
}

}  // namespace
