#include "video/DecodedSample.h"

#include <cstdint>
#include <cstring>

extern "C" {
#include <libavutil/common.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace video {

namespace {

// The frame's components, when they can be read one by one (not a palette, not hardware).
const AVPixFmtDescriptor* componentsOf(const AVFrame* frame) {
    const AVPixFmtDescriptor* desc =
        frame ? av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format)) : nullptr;
    if (!desc || (desc->flags & AV_PIX_FMT_FLAG_PAL) || (desc->flags & AV_PIX_FMT_FLAG_HWACCEL))
        return nullptr;
    return desc;
}

// Grey pictures (with or without alpha) have Y alone.
int colourComponents(const AVPixFmtDescriptor* desc) { return desc->nb_components < 3 ? 1 : 3; }

}  // namespace

bool planeOf(const AVFrame* frame, const Orientation& orientation, int component,
             DecodedPlane& plane) {
    const AVPixFmtDescriptor* desc = componentsOf(frame);
    if (!desc || component < 0 || component >= colourComponents(desc)) return false;
    plane.rgb = (desc->flags & AV_PIX_FMT_FLAG_RGB) != 0;
    plane.bitDepth = desc->comp[component].depth;
    const bool chroma = !plane.rgb && component > 0;
    const int width = chroma ? AV_CEIL_RSHIFT(frame->width, desc->log2_chroma_w) : frame->width;
    const int height = chroma ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
    cv::Mat stored(height, width, CV_16U);
    const uint8_t* planes[4] = {frame->data[0], frame->data[1], frame->data[2], frame->data[3]};
    for (int y = 0; y < height; ++y)
        av_read_image_line2(stored.ptr(y), planes, frame->linesize, desc, 0, y, component, width, 0,
                            2);
    if (orientation.turnsNothing())
        plane.samples = stored;
    else
        orientation.apply(stored, plane.samples);
    return true;
}

bool sampleOf(const AVFrame* frame, const Orientation& orientation, int x, int y,
              DecodedSample& sample) {
    const AVPixFmtDescriptor* desc = componentsOf(frame);
    if (!desc) return false;
    // From the shown picture back to the stored one: undo the mirrors, then the quarter turn.
    const cv::Size shown = orientation.shownSize(cv::Size(frame->width, frame->height));
    if (x < 0 || y < 0 || x >= shown.width || y >= shown.height) return false;
    if (orientation.mirrorX) x = shown.width - 1 - x;
    if (orientation.mirrorY) y = shown.height - 1 - y;
    const int storedX = orientation.transpose ? y : x;
    const int storedY = orientation.transpose ? x : y;

    // RGB formats list their components as R, G and B whatever the order they are stored in.
    sample.rgb = (desc->flags & AV_PIX_FMT_FLAG_RGB) != 0;
    sample.bitDepth = desc->comp[0].depth;
    // The old full-range formats (yuvj420p...) say so by their name rather than the tag.
    sample.fullRange = frame->color_range == AVCOL_RANGE_JPEG ||
                       (desc->name && std::strncmp(desc->name, "yuvj", 4) == 0);
    const uint8_t* planes[4] = {frame->data[0], frame->data[1], frame->data[2], frame->data[3]};
    sample.components = colourComponents(desc);
    for (int c = 0; c < 3; ++c) sample.values[c] = 0;
    for (int c = 0; c < sample.components; ++c) {
        // Chroma planes of YUV pictures are subsampled; RGB components never are.
        const bool chroma = !sample.rgb && c > 0;
        const int atX = chroma ? storedX >> desc->log2_chroma_w : storedX;
        const int atY = chroma ? storedY >> desc->log2_chroma_h : storedY;
        uint32_t value = 0;
        av_read_image_line2(&value, planes, frame->linesize, desc, atX, atY, c, 1, 0, 4);
        sample.values[c] = static_cast<int>(value);
    }
    return true;
}

}  // namespace video
