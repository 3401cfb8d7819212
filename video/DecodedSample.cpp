#include "video/DecodedSample.h"

#include <cstdint>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace video {

bool sampleOf(const AVFrame* frame, const Orientation& orientation, int x, int y,
              DecodedSample& sample) {
    if (!frame) return false;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (!desc || desc->nb_components < 3 || (desc->flags & AV_PIX_FMT_FLAG_PAL) ||
        (desc->flags & AV_PIX_FMT_FLAG_HWACCEL))
        return false;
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
    for (int c = 0; c < 3; ++c) {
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
