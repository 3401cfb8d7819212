#include "Clips.h"
#include "video/Converter.h"
#include "video/HdrSignal.h"
#include "video/ToneMapper.h"
#include "video/VideoSource.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/mastering_display_metadata.h>
}

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using testsupport::HdrClip;
using testsupport::makeHdrClip;
using testsupport::TempDir;

namespace {

const std::string kMastering =
    "master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(40000000,50)";
const std::string kHdr10 = kMastering + ":max-cll=1000,400";

/// Our picture of the clip's first frame, tone-mapped with `curve`, at `size` (0 x 0: its own).
cv::Mat shownPicture(const std::string& clip, video::ToneCurve curve, cv::Size size = {}) {
    video::VideoSource source;
    if (!source.open(clip)) return {};
    source.setToneCurve(curve);
    source.setLargestPictureSize(size.width, size.height);
    cv::Mat picture;
    return source.read(picture) ? picture : cv::Mat();
}

/// FFmpeg's picture of the clip's first frame through the chain at full size, shrunk to
/// `size` afterwards (as the frame's own size, nothing is shrunk). On one thread: FFmpeg's
/// zscale, sharing its chroma resampling out in slices, leaves seams at their edges.
cv::Mat ffmpegToneMapped(const std::string& clip, const std::string& curve, cv::Size own,
                         cv::Size size = {}) {
    if (size.width <= 0) size = own;
    std::string filters = testsupport::toneMapChain(curve);
    if (size != own)
        filters += ",scale=" + std::to_string(size.width) + ":" + std::to_string(size.height) +
                   ":flags=area";
    return testsupport::ffmpegPicture(clip, size.width, size.height, filters, "-filter_threads 1");
}

/// The largest difference of any channel where the reference is flat (in every channel, every
/// pixel of the 5 x 5 around it within 2 levels of it), and how many pixels that covers.
int flatAreaDifference(const cv::Mat& ours, const cv::Mat& reference, int& flatPixels) {
    const cv::Mat box = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5));
    cv::Mat highest, lowest, spread, difference;
    cv::dilate(reference, highest, box);
    cv::erode(reference, lowest, box);
    cv::absdiff(ours, reference, difference);
    // Per pixel, the largest over the channels.
    auto largestChannel = [](const cv::Mat& m) {
        cv::Mat column = m.reshape(1, m.rows * m.cols), largest;
        cv::reduce(column, largest, 1, cv::REDUCE_MAX);
        return largest.reshape(1, m.rows);
    };
    const cv::Mat flat = largestChannel(highest - lowest) <= 2;
    flatPixels = cv::countNonZero(flat);
    double worst = 0;
    cv::minMaxLoc(largestChannel(difference), nullptr, &worst, nullptr, nullptr, flat);
    return static_cast<int>(worst);
}

// Every curve gives the picture FFmpeg's own chain gives for the same frame: at the frame's
// size, every pixel; shrunk to the size shown (before the curve, there after it), the flat
// areas within 3 levels. PQ and HLG, with the frame's metadata and without, in mkv, mp4 and
// ts, 8-bit samples tagged PQ.
TEST(ToneMapping, EveryCurveGivesFfmpegsPicture) {
    struct Case {
        const char* name;
        HdrClip clip;
        std::vector<video::ToneCurve> curves;
    };
    using video::ToneCurve;
    const std::vector<ToneCurve> all = {ToneCurve::hable, ToneCurve::mobius, ToneCurve::reinhard,
                                        ToneCurve::clip, ToneCurve::linear};
    HdrClip hdr10;
    hdr10.metadata = kHdr10;
    HdrClip bright = hdr10;  // MaxCLL 4000: a peak other than FFmpeg's fallback
    bright.metadata = kMastering + ":max-cll=4000,400";
    bright.whiteNits = 4000;
    HdrClip mastering = hdr10;  // no content light level: the mastering display's 4000 cd/m2
    mastering.metadata = kMastering;
    HdrClip plain;  // no metadata
    HdrClip hlg;
    hlg.hlg = true;
    HdrClip eightBit;
    eightBit.eightBit = true;
    const Case cases[] = {
        {"pq.mkv", hdr10, all},
        {"pq-4000.mkv", bright, all},
        {"pq-mastering.mkv", mastering, {ToneCurve::mobius, ToneCurve::hable}},
        {"pq-plain.mkv", plain, {ToneCurve::mobius, ToneCurve::reinhard}},
        {"pq.mp4", hdr10, {ToneCurve::mobius, ToneCurve::hable}},
        {"pq.ts", hdr10, {ToneCurve::mobius, ToneCurve::clip}},
        {"hlg.mkv", hlg, all},
        {"pq-8bit.mp4", eightBit, {ToneCurve::mobius, ToneCurve::linear}},
    };
    TempDir folder;
    for (const Case& c : cases) {
        const std::string clip = folder.file(c.name);
        ASSERT_TRUE(makeHdrClip(clip, c.clip)) << c.name;
        const cv::Size own(c.clip.width, c.clip.height);
        for (ToneCurve curve : c.curves) {
            const std::string name = std::string(c.name) + " " + video::toneCurveName(curve);
            const cv::Mat reference = ffmpegToneMapped(clip, video::toneCurveName(curve), own);
            const cv::Mat ours = shownPicture(clip, curve);
            ASSERT_FALSE(reference.empty()) << name;
            ASSERT_EQ(ours.size(), own) << name;
            EXPECT_LE(cv::norm(ours, reference, cv::NORM_INF), 1) << name;

            // Sizes 4:2:0 does not divide: an odd width (resampled as 4:4:4), an odd height
            // only (as 4:2:2, like 570 x 321).
            for (const cv::Size shown : {cv::Size(own.width / 2 + 1, own.height / 2),
                                         cv::Size(own.width / 2, own.height / 2 + 1)}) {
                const std::string at = name + " at " + std::to_string(shown.width) + "x" +
                                       std::to_string(shown.height);
                const cv::Mat shrunkReference =
                    ffmpegToneMapped(clip, video::toneCurveName(curve), own, shown);
                const cv::Mat shrunk = shownPicture(clip, curve, shown);
                ASSERT_FALSE(shrunkReference.empty()) << at;
                ASSERT_EQ(shrunk.size(), shown) << at;
                int flatPixels = 0;
                EXPECT_LE(flatAreaDifference(shrunk, shrunkReference, flatPixels), 3) << at;
                EXPECT_GT(flatPixels, shown.area() / 5) << at << ": the pattern has flat areas";
            }
        }
    }
}

// The tone mapping changes the picture of HDR video (the signal shown as it is is grey and
// washed out) and leaves standard range video exactly as it is, whatever the curve.
TEST(ToneMapping, OnlyHdrVideoIsToneMapped) {
    TempDir folder;
    const std::string hdr = folder.file("pq.mkv");
    HdrClip clip;
    clip.metadata = kHdr10;
    ASSERT_TRUE(makeHdrClip(hdr, clip));
    const std::string sdr = folder.file("sdr.mp4");
    ASSERT_TRUE(testsupport::runFfmpeg(
        "-f lavfi -i testsrc2=size=320x180 -frames:v 2 -c:v libx264 -pix_fmt yuv420p " +
        testsupport::shellQuote(sdr)));
    const cv::Mat asSignal = shownPicture(hdr, video::ToneCurve::none);
    const cv::Mat sdrAsItIs = shownPicture(sdr, video::ToneCurve::none);
    ASSERT_FALSE(asSignal.empty());
    ASSERT_FALSE(sdrAsItIs.empty());
    EXPECT_EQ(cv::norm(asSignal, testsupport::ffmpegPicture(hdr, 320, 180), cv::NORM_INF), 0)
        << "none: the signal as FFmpeg's plain conversion shows it";
    for (video::ToneCurve curve : video::toneCurves()) {
        if (curve == video::ToneCurve::none) continue;
        EXPECT_GT(cv::norm(shownPicture(hdr, curve), asSignal, cv::NORM_INF), 40)
            << video::toneCurveName(curve);
        EXPECT_EQ(cv::norm(shownPicture(sdr, curve), sdrAsItIs, cv::NORM_INF), 0)
            << video::toneCurveName(curve);
    }
}

// A new curve on an open video gives the next pictures with it, a step back among the frames
// kept included (kept pictures of another curve are not shown again).
TEST(ToneMapping, ANewCurveAppliesToTheFramesKept) {
    TempDir folder;
    const std::string clip = folder.file("pq.mkv");
    HdrClip hdr;
    hdr.frames = 6;
    ASSERT_TRUE(makeHdrClip(clip, hdr));
    video::VideoSource source;
    ASSERT_TRUE(source.open(clip));
    EXPECT_EQ(source.hdrTransfer(), video::HdrTransfer::pq);
    source.setToneCurve(video::ToneCurve::hable);
    cv::Mat picture;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(source.read(picture));
    source.setToneCurve(video::ToneCurve::clip);
    ASSERT_TRUE(source.seek(1));
    ASSERT_TRUE(source.read(picture));
    cv::Mat clipped = picture.clone();
    video::VideoSource fresh;
    ASSERT_TRUE(fresh.open(clip));
    fresh.setToneCurve(video::ToneCurve::clip);
    ASSERT_TRUE(fresh.seek(1));
    ASSERT_TRUE(fresh.read(picture));
    EXPECT_EQ(cv::norm(clipped, picture, cv::NORM_INF), 0);
}

// The picture is the same with one thread or many (sharing the chain out in slices left
// seams where the chroma is resampled), at full size, where the threads are used.
TEST(ToneMapping, ThePictureIsTheSameAtAnyThreadCount) {
    TempDir folder;
    const std::string clip = folder.file("pq-720p.mkv");
    HdrClip hdr;
    hdr.width = 1280;
    hdr.height = 720;
    hdr.frames = 1;
    hdr.metadata = kHdr10;
    ASSERT_TRUE(makeHdrClip(clip, hdr));
    const cv::Mat reference = ffmpegToneMapped(clip, "hable", cv::Size(1280, 720));
    ASSERT_FALSE(reference.empty());
    for (int threads : {1, 3, 16, 0}) {
        video::VideoSource source;
        source.setDecoderThreads(threads);
        ASSERT_TRUE(source.open(clip));
        source.setToneCurve(video::ToneCurve::hable);
        cv::Mat picture;
        ASSERT_TRUE(source.read(picture));
        EXPECT_LE(cv::norm(picture, reference, cv::NORM_INF), 1) << threads << " threads";
    }
}

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

/// A frame tagged PQ carrying the given MaxCLL and mastering peak (negative: not carried).
std::unique_ptr<AVFrame, FrameFree> frameWithLight(double maxCll, double masteringNits) {
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    frame->color_trc = AVCOL_TRC_SMPTE2084;
    if (maxCll >= 0) {
        AVContentLightMetadata* light = av_content_light_metadata_create_side_data(frame.get());
        light->MaxCLL = static_cast<unsigned>(maxCll);
        light->MaxFALL = 100;
    }
    if (masteringNits >= 0) {
        AVMasteringDisplayMetadata* mastering =
            av_mastering_display_metadata_create_side_data(frame.get());
        mastering->has_luminance = 1;
        mastering->max_luminance = av_make_q(static_cast<int>(masteringNits), 1);
        mastering->min_luminance = av_make_q(1, 10000);
    }
    return frame;
}

// The peak is read as FFmpeg's tonemap filter reads it (MaxCLL, else the mastering display,
// else 1000 cd/m2); absurd values are passed over with a notice that names them and says
// what is used instead. A stream's metadata serves frames that carry none.
TEST(ToneMapping, ThePeakComesFromTheMetadataAndAbsurdValuesAreSaid) {
    struct Case {
        double maxCll, mastering;
        double peak;
        const char* noticeHas;  // "" when no notice is due
    };
    const Case cases[] = {
        {1000, 4000, 1000, ""},
        {-1, 4000, 4000, ""},
        {-1, -1, 1000, ""},
        {0, 4000, 4000, "content light level (MaxCLL) of 0 cd/m2"},
        {0, -1, 1000, "of 0 cd/m2"},
        {10000000, -1, 1000, "of 10000000 cd/m2"},
        {10000000, 2000, 2000, "of 10000000 cd/m2"},
        {50000, 400000, 1000, "mastering display peak of 400000 cd/m2"},
        {10, 0, 1000, "of 10 cd/m2"},
    };
    for (const Case& c : cases) {
        const auto frame = frameWithLight(c.maxCll, c.mastering);
        const video::SignalPeak peak = video::signalPeakOf(frame.get(), nullptr);
        const std::string name =
            "MaxCLL " + std::to_string(c.maxCll) + " mastering " + std::to_string(c.mastering);
        EXPECT_DOUBLE_EQ(peak.nits, c.peak) << name;
        if (*c.noticeHas) {
            EXPECT_NE(peak.notice.find(c.noticeHas), std::string::npos)
                << name << ": " << peak.notice;
            EXPECT_NE(peak.notice.find(std::to_string(static_cast<int>(c.peak)) + " cd/m2"),
                      std::string::npos)
                << peak.notice;
            EXPECT_EQ(peak.notice.find('\n'), std::string::npos);
        } else {
            EXPECT_EQ(peak.notice, "") << name;
        }
    }

    AVFormatContext* context = avformat_alloc_context();
    AVStream* stream = avformat_new_stream(context, nullptr);
    ASSERT_NE(stream, nullptr);
    auto* light = reinterpret_cast<AVContentLightMetadata*>(av_stream_new_side_data(
        stream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, sizeof(AVContentLightMetadata)));
    light->MaxCLL = 2500;
    light->MaxFALL = 300;
    const auto bare = frameWithLight(-1, -1);
    EXPECT_DOUBLE_EQ(video::signalPeakOf(bare.get(), stream).nits, 2500);
    const auto own = frameWithLight(600, -1);
    EXPECT_DOUBLE_EQ(video::signalPeakOf(own.get(), stream).nits, 600) << "the frame's first";
    avformat_free_context(context);
}

// A file with absurd metadata is tone-mapped for FFmpeg's fallback peak, says so, and shows
// a picture that is neither black nor white.
TEST(ToneMapping, AbsurdMetadataGivesASanePictureAndANotice) {
    TempDir folder;
    const std::string clip = folder.file("absurd.mkv");
    HdrClip absurd;
    absurd.metadata =
        "master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)"
        "L(4000000000,1):max-cll=65535,400";
    ASSERT_TRUE(makeHdrClip(clip, absurd));
    video::VideoSource source;
    ASSERT_TRUE(source.open(clip));
    EXPECT_DOUBLE_EQ(source.signalPeak().nits, 1000);
    EXPECT_NE(source.signalPeak().notice.find("65535 cd/m2"), std::string::npos)
        << source.signalPeak().notice;
    source.setToneCurve(video::kDefaultToneCurve);
    cv::Mat picture;
    ASSERT_TRUE(source.read(picture));
    const double mean = cv::mean(picture)[1];
    EXPECT_GT(mean, 40);
    EXPECT_LT(mean, 215);
    HdrClip plain;
    const std::string reference = folder.file("plain.mkv");
    ASSERT_TRUE(makeHdrClip(reference, plain));
    EXPECT_LE(cv::norm(picture, shownPicture(reference, video::kDefaultToneCurve), cv::NORM_INF), 1)
        << "the picture of the same content without metadata";
}

// A frame the chain cannot take (a colour matrix no filter knows, as a damaged file may
// carry) is shown as its signal, and the reason is kept for the player to say.
TEST(ToneMapping, AFrameTheChainCannotTakeIsShownAsItsSignalAndSaysWhy) {
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P10LE;
    frame->width = 64;
    frame->height = 32;
    ASSERT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < (plane ? 16 : 32); ++y)
            for (int x = 0; x < (plane ? 32 : 64); ++x)
                reinterpret_cast<uint16_t*>(frame->data[plane] + y * frame->linesize[plane])[x] =
                    plane ? 512 : 600;
    frame->color_trc = AVCOL_TRC_SMPTE2084;
    frame->color_primaries = AVCOL_PRI_BT2020;
    frame->color_range = AVCOL_RANGE_MPEG;
    video::Converter converter;
    converter.setToneMapping(video::ToneCurve::mobius, 1000);
    cv::Mat mapped, asSignal;
    frame->colorspace = AVCOL_SPC_BT2020_NCL;
    ASSERT_TRUE(converter.convert(frame.get(), mapped, video::PixelLayout::bgr));
    EXPECT_EQ(converter.toneMappingFailure(), "");
    const int known = cv::Vec3b(mapped.at<cv::Vec3b>(5, 5))[1];
    frame->colorspace = AVCOL_SPC_RESERVED;
    ASSERT_TRUE(converter.convert(frame.get(), asSignal, video::PixelLayout::bgr));
    EXPECT_NE(converter.toneMappingFailure(), "");
    EXPECT_EQ(converter.toneMappingFailure().find('\n'), std::string::npos);
    video::Converter plain;  // the signal as it is
    cv::Mat signal;
    ASSERT_TRUE(plain.convert(frame.get(), signal, video::PixelLayout::bgr));
    EXPECT_EQ(cv::norm(asSignal, signal, cv::NORM_INF), 0);
    EXPECT_NE(asSignal.at<cv::Vec3b>(5, 5)[1], known) << "not the tone-mapped grey";
    converter.setToneMapping(video::ToneCurve::hable, 1000);
    EXPECT_EQ(converter.toneMappingFailure(), "") << "a new curve starts afresh";
}

// The light of a pixel from its code values: PQ's and HLG's reference points.
TEST(ToneMapping, LightLevelsFollowTheEotfs) {
    EXPECT_DOUBLE_EQ(video::pqLight(0), 0);
    EXPECT_NEAR(video::pqLight(1), 10000, 1e-6);
    EXPECT_NEAR(video::pqLight(0.5080784), 100, 0.01);
    EXPECT_NEAR(video::pqLight(0.7518271), 1000, 0.1);
    EXPECT_NEAR(video::hlgSceneLight(0.5), 1.0 / 12, 1e-9);
    EXPECT_NEAR(video::hlgSceneLight(1), 1, 1e-6);

    struct Case {
        video::DecodedSample sample;
        video::HdrTransfer transfer;
        double nits, within;
    };
    auto sample = [](int y, int cb, int cr, int bits, bool full = false) {
        video::DecodedSample s;
        s.values[0] = y;
        s.values[1] = cb;
        s.values[2] = cr;
        s.bitDepth = bits;
        s.fullRange = full;
        return s;
    };
    const Case cases[] = {
        // Grey at PQ's 100 cd/m2: 64 + 876 * 0.508 at 10 bits.
        {sample(509, 512, 512, 10), video::HdrTransfer::pq, 100, 0.5},
        {sample(64, 512, 512, 10), video::HdrTransfer::pq, 0, 1e-9},
        {sample(940, 512, 512, 10), video::HdrTransfer::pq, 10000, 1e-6},
        {sample(16, 128, 128, 8), video::HdrTransfer::pq, 0, 1e-9},
        // HLG's reference white, 75% of the signal: 203 cd/m2 on the 1000 cd/m2 display.
        {sample(721, 512, 512, 10), video::HdrTransfer::hlg, 203, 1.5},
        {sample(940, 512, 512, 10), video::HdrTransfer::hlg, 1000, 1e-3},
        // Full range 10-bit: the top code is the top of the signal.
        {sample(1023, 512, 512, 10, true), video::HdrTransfer::pq, 10000, 1e-6},
        // Pure red at full PQ signal: BT.2020's share of red in luminance.
        {sample(64 + 876 * 0.2627, 512 - 896 * 0.2627 / 1.8814, 960, 10), video::HdrTransfer::pq,
         2627, 100},
        {sample(509, 512, 512, 10), video::HdrTransfer::none, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(video::lightLevelOf(c.sample, c.transfer), c.nits, c.within)
            << c.sample.values[0] << " " << c.sample.values[1] << " " << c.sample.values[2];
}

}  // namespace
