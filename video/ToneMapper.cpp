#include "video/ToneMapper.h"
#include "video/EnumField.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

#include <cstdio>
#include <cstring>
#include <memory>

namespace video {
namespace {

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// The format a picture of `size` is resampled into when the source's chroma subsampling
// does not divide it, at the source's bit depth: 4:2:2 when only the height is odd (570 x
// 321: half the chroma of 4:4:4 to resample and convert), else 4:4:4.
std::string chromaThatFits(const AVPixFmtDescriptor* source, cv::Size size) {
    const int depth = source->comp[0].depth;
    const char* bits = depth <= 8 ? "" : depth <= 10 ? "10le" : depth <= 12 ? "12le" : "16le";
    const bool halfWidth = source->log2_chroma_w == 1 && size.width % 2 == 0;
    return std::string(halfWidth ? "yuv422p" : "yuv444p") + bits;
}

}  // namespace

std::string ToneMapper::filtersFor(const AVFrame* frame, cv::Size size, ToneCurve curve,
                                   double peakNits) {
    std::string filters;
    // zscale takes no picture whose size the chroma subsampling does not divide (161 x 90 in
    // 4:2:0): such a picture is resampled with its chroma at every pixel, at the source's bit
    // depth (others keep their format: less to resample).
    const AVPixFmtDescriptor* format =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    const bool yuv = format && !(format->flags & AV_PIX_FMT_FLAG_RGB);
    const bool subsampled = yuv && (format->log2_chroma_w > 0 || format->log2_chroma_h > 0);
    const bool resized = size.width != frame->width || size.height != frame->height;
    auto divides = [&](int width, int height) {
        return !subsampled || (width % (1 << format->log2_chroma_w) == 0 &&
                               height % (1 << format->log2_chroma_h) == 0);
    };
    if (resized || !divides(frame->width, frame->height)) {
        const bool shrinking = size.width < frame->width || size.height < frame->height;
        filters += "scale=w=" + std::to_string(size.width) + ":h=" + std::to_string(size.height) +
                   ":flags=" + (shrinking ? "area" : "bicubic") + ",";
        if (!divides(size.width, size.height))
            filters += "format=" + chromaThatFits(format, size) + ",";
    }
    // zscale needs the source's primaries, matrix and range: HDR video is BT.2020.
    // The chain's first two zscale steps (to linear light, then to BT.709 primaries) run as
    // one: the same operations in the same order, without a float picture between them.
    // One thread for it, as it resamples the chroma: shared out in slices, it treats each
    // slice's edges as the picture's (seams up to 40 levels at 16 threads). The stages after
    // it work pixel by pixel, so the picture is the same at any thread count.
    filters += "zscale=t=linear:npl=100:p=bt709:threads=1";
    if (numberIn(frame->color_primaries) == AVCOL_PRI_UNSPECIFIED) filters += ":pin=2020";
    if (numberIn(frame->colorspace) == AVCOL_SPC_UNSPECIFIED) filters += ":min=2020_ncl";
    if (numberIn(frame->color_range) == AVCOL_RANGE_UNSPECIFIED) filters += ":rin=limited";
    char peak[32];
    std::snprintf(peak, sizeof peak, "%.6g", peakNits / 100);  // in units of 100 cd/m2
    filters += std::string(",format=gbrpf32le,tonemap=tonemap=") + toneCurveName(curve) +
               ":desat=0:peak=" + peak + ",zscale=t=bt709:m=bt709:r=pc,format=gbrp";
    return filters;
}

void ToneMapper::setThreads(int threads) { threads_ = threads; }

bool ToneMapper::map(const AVFrame* frame, ToneCurve curve, double peakNits, cv::Mat& picture) {
    // A picture of the size shown is done sooner on one thread than shared out (measured:
    // 1.5 ms a frame at 570 x 321 on one, 3.3 ms on two); a full-size one is shared out.
    const int threads = picture.total() < kSharedPixels ? 1 : threads_;
    if (!graph_ || threads != graphThreads_) {
        graph_ = std::make_unique<FilterGraph>(std::string(), threads);
        graphThreads_ = threads;
    }
    graph_->setDescription(filtersFor(frame, picture.size(), curve, peakNits));
    std::unique_ptr<AVFrame, FrameFree> out(av_frame_alloc());
    if (!out) {
        error_ = "not enough memory";
        return false;
    }
    if (!graph_->run(frame, out.get())) {
        error_ = graph_->error();
        return false;
    }
    if (out->format != AV_PIX_FMT_GBRP || out->width != picture.cols ||
        out->height != picture.rows) {
        error_ = "the tone mapping gave a picture of another size or format";
        return false;
    }
    error_.clear();
    // gbrp's planes are green, blue, red.
    const cv::Size size(out->width, out->height);
    const cv::Mat green(size, CV_8UC1, out->data[0], out->linesize[0]);
    const cv::Mat blue(size, CV_8UC1, out->data[1], out->linesize[1]);
    const cv::Mat red(size, CV_8UC1, out->data[2], out->linesize[2]);
    // cv::merge interleaves with vector code; the picture has the size and type merge makes,
    // so its buffer is kept.
    if (picture.channels() == 4) {
        if (opaque_.size() != size) opaque_ = cv::Mat(size, CV_8UC1, cv::Scalar(255));
        const cv::Mat planes[] = {blue, green, red, opaque_};
        cv::merge(planes, 4, picture);
    } else {
        const cv::Mat planes[] = {blue, green, red};
        cv::merge(planes, 3, picture);
    }
    return true;
}

}  // namespace video
