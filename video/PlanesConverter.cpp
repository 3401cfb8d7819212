/*
 * Turns a decoded frame into separate planes of 16-bit samples. convert() settles the target
 * format and size, then takes one of two paths: a frame already in that form goes straight to
 * copyPlanes(), any other is first resampled by scale() into scaled_ and copied from there. Both
 * paths rely on isPlanarFormat() having accepted the target, since copyPlanes() checks nothing
 * itself. The swscale context and scaled_ live on between calls, so one converter must not be used
 * by two threads at once.
 */
#include "video/PlanesConverter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace video {

bool isPlanarFormat(int pixelFormat) {
    // A number without a descriptor, -1 included, is turned down here; convert() relies on this
    // when no target format was found.
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
    if (!d ||
        (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BE |
                     AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_FLOAT)))
        return false;
    const int colours = d->nb_components >= 3 ? 3 : 1;
    if (colours == 1 && d->nb_components == 2) return false;  // grey with alpha
    if (colours == 3 && !(d->flags & AV_PIX_FMT_FLAG_PLANAR)) return false;
    // NV12 fails here because both its chroma components sit in plane 1, and P010 because its
    // 10-bit samples are shifted up by 6. YUV420P10 passes: depth 10, a step of 2 bytes and no
    // shift. A fourth component, alpha, is neither checked nor copied.
    for (int c = 0; c < colours; ++c) {
        const AVComponentDescriptor& comp = d->comp[c];
        const int bytes = comp.depth > 8 ? 2 : 1;
        // Each colour alone in its plane, one sample after the other.
        if (comp.plane != c || comp.step != bytes || comp.offset != 0 || comp.shift != 0 ||
            comp.depth != d->comp[0].depth)
            return false;
    }
    return d->comp[0].depth <= 16;
}

int planarFormatFor(int pixelFormat) {
    if (isPlanarFormat(pixelFormat)) return pixelFormat;
    // The planar YUV or grey format that loses least of this one.
    static const AVPixelFormat candidates[] = {
        AV_PIX_FMT_GRAY8,     AV_PIX_FMT_GRAY10,    AV_PIX_FMT_GRAY12,    AV_PIX_FMT_GRAY16,
        AV_PIX_FMT_YUV420P,   AV_PIX_FMT_YUV422P,   AV_PIX_FMT_YUV444P,   AV_PIX_FMT_YUV420P10,
        AV_PIX_FMT_YUV422P10, AV_PIX_FMT_YUV444P10, AV_PIX_FMT_YUV420P12, AV_PIX_FMT_YUV422P12,
        AV_PIX_FMT_YUV444P12, AV_PIX_FMT_YUV420P16, AV_PIX_FMT_YUV422P16, AV_PIX_FMT_YUV444P16,
        AV_PIX_FMT_NONE};
    // Alpha is passed as unused, so losing it does not count against a candidate.
    return avcodec_find_best_pix_fmt_of_list(candidates, static_cast<AVPixelFormat>(pixelFormat), 0,
                                             nullptr);
}

namespace {

// Copies the planes of a frame whose format isPlanarFormat(), widening 8-bit samples.
void copyPlanes(const AVFrame* frame, Planes& planes) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    const int colours = d->nb_components >= 3 ? 3 : 1;
    planes.format = {frame->format, frame->width, frame->height};
    planes.bitDepth = d->comp[0].depth;
    planes.planes.resize(colours);
    for (int c = 0; c < colours; ++c) {
        Plane& plane = planes.planes[c];
        const bool chroma = c > 0;
        // Chroma sizes round up so that odd pictures keep their last column and row: with shifts
        // of 1, 1919 x 1079 gives 960 x 540.
        plane.width = chroma ? AV_CEIL_RSHIFT(frame->width, d->log2_chroma_w) : frame->width;
        plane.height = chroma ? AV_CEIL_RSHIFT(frame->height, d->log2_chroma_h) : frame->height;
        plane.samples.resize(static_cast<std::size_t>(plane.width) * plane.height);
        for (int y = 0; y < plane.height; ++y) {
            // linesize is in bytes, can exceed the row's own samples because of padding, and is
            // negative for pictures stored bottom up; hence the copy row by row and the signed
            // product.
            const uint8_t* source =
                frame->data[c] + static_cast<std::ptrdiff_t>(y) * frame->linesize[c];
            uint16_t* row = plane.row(y);
            if (planes.bitDepth > 8) {
                std::memcpy(row, source, plane.width * sizeof(uint16_t));
            } else {
                // Values are widened, not rescaled: 200 stays 200, and bitDepth stays 8 to tell
                // the range.
                for (int x = 0; x < plane.width; ++x) row[x] = source[x];
            }
        }
    }
}

}  // namespace

PlanesConverter::~PlanesConverter() {
    sws_freeContext(context_);
    av_frame_free(&scaled_);
}

bool PlanesConverter::convert(const AVFrame* frame, Planes& planes, PlanesFormat target) {
    if (!frame || frame->width <= 0 || frame->height <= 0) return false;
    if (target.pixelFormat < 0) target.pixelFormat = planarFormatFor(frame->format);
    // One missing dimension discards the other too: 1280 x 0 means the frame's own size.
    if (target.width <= 0 || target.height <= 0) {
        target.width = frame->width;
        target.height = frame->height;
    }
    if (!isPlanarFormat(target.pixelFormat)) return false;
    if (target == PlanesFormat{frame->format, frame->width, frame->height}) {
        copyPlanes(frame, planes);
        return true;
    }
    return scale(frame, planes, target);
}

bool PlanesConverter::scale(const AVFrame* frame, Planes& planes, const PlanesFormat& target) {
    // Frames alike in size and format share one context. A change in the source or the target
    // replaces both the context and scaled_, which must agree on the output size and format.
    if (!context_ || fromWidth_ != frame->width || fromHeight_ != frame->height ||
        fromFormat_ != frame->format || to_ != target) {
        sws_freeContext(context_);
        av_frame_free(&scaled_);
        // Bicubic, as ffmpeg's own scale filter resamples by default.
        context_ = sws_getContext(frame->width, frame->height,
                                  static_cast<AVPixelFormat>(frame->format), target.width,
                                  target.height, static_cast<AVPixelFormat>(target.pixelFormat),
                                  SWS_BICUBIC, nullptr, nullptr, nullptr);
        scaled_ = av_frame_alloc();
        if (!context_ || !scaled_) return false;
        scaled_->format = target.pixelFormat;
        scaled_->width = target.width;
        scaled_->height = target.height;
        if (av_frame_get_buffer(scaled_, 0) < 0) {
            av_frame_free(&scaled_);
            return false;
        }
        fromWidth_ = frame->width;
        fromHeight_ = frame->height;
        fromFormat_ = frame->format;
        to_ = target;
    }
    if (!scaled_) return false;
    sws_scale(context_, frame->data, frame->linesize, 0, frame->height, scaled_->data,
              scaled_->linesize);
    // The samples are copied out, so the next call can overwrite scaled_ without touching planes
    // already handed over.
    copyPlanes(scaled_, planes);
    return true;
}

}  // namespace video
