#include "video/FramePool.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace video {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Room after each plane: codecs' optimised routines read and write a little past the
// last row, up to a vector register's width.
constexpr std::size_t kPlanePadding = 128;
// Planes start where the widest vector loads and stores need them to.
constexpr std::size_t kPlaneAlignment = 64;

std::size_t roundedUp(std::size_t value, std::size_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

void releaseHugeBuffer(void* bytes, uint8_t* data) {
    munmap(data, reinterpret_cast<std::uintptr_t>(bytes));
}

// A buffer of `bytes` (a multiple of 2 MB) on a 2 MB boundary, marked for huge pages.
AVBufferRef* allocateHugeBuffer(std::size_t bytes) {
    void* region = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) return nullptr;
    auto* first = static_cast<uint8_t*>(region);
    auto* start =
        reinterpret_cast<uint8_t*>(roundedUp(reinterpret_cast<std::uintptr_t>(first), kHugePage));
    // The slack before the boundary and after the buffer goes back.
    if (start > first) munmap(first, static_cast<std::size_t>(start - first));
    const std::size_t after = static_cast<std::size_t>(first + bytes + kHugePage - (start + bytes));
    if (after > 0) munmap(start + bytes, after);
    madvise(start, bytes, MADV_HUGEPAGE);  // a hint: without it the buffer still works
    AVBufferRef* buffer =
        av_buffer_create(start, bytes, releaseHugeBuffer, reinterpret_cast<void*>(bytes), 0);
    if (!buffer) munmap(start, bytes);
    return buffer;
}

}  // namespace

FramePool::~FramePool() { av_buffer_pool_uninit(&pool_); }

bool FramePool::hugePagesOnRequest() {
    static const bool onRequest = [] {
        std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
        std::string line;
        std::getline(setting, line);
        return line.find("[always]") != std::string::npos ||
               line.find("[madvise]") != std::string::npos;
    }();
    return onRequest;
}

bool FramePool::layOut(AVCodecContext* codec, const AVFrame* frame, Layout& layout) const {
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (!descriptor || (descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL |
                                             AV_PIX_FMT_FLAG_BITSTREAM)))
        return false;
    // The codec's own rounding of the picture size (macroblocks, edges), and the alignment
    // it needs of each plane's rows.
    int width = frame->width, height = frame->height;
    int rowAlignment[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(codec, &width, &height, rowAlignment);
    // The narrowest width from there whose rows all come out a multiple of that alignment.
    int linesizes[4] = {};
    for (int tries = 0;; ++tries, ++width) {
        if (tries > 4096 || av_image_fill_linesizes(linesizes, format, width) < 0) return false;
        bool aligned = true;
        for (int i = 0; i < 4; ++i)
            if (rowAlignment[i] > 0 && linesizes[i] % rowAlignment[i] != 0) aligned = false;
        if (aligned) break;
    }
    std::size_t planeBytes[4] = {};
    const ptrdiff_t rowBytes[4] = {linesizes[0], linesizes[1], linesizes[2], linesizes[3]};
    if (av_image_fill_plane_sizes(planeBytes, format, height, rowBytes) < 0) return false;

    std::size_t offset = 0;
    for (int i = 0; i < 4 && planeBytes[i] > 0; ++i) {
        layout.linesizes[i] = linesizes[i];
        layout.offsets[i] = offset;
        offset = roundedUp(offset + planeBytes[i] + kPlanePadding, kPlaneAlignment);
        layout.planes = i + 1;
    }
    // Small frames gain nothing from huge pages, and a frame a little over a whole number
    // of them would waste much of the last one.
    layout.bytes = roundedUp(offset, kHugePage);
    return offset >= kHugePage && layout.bytes - offset <= offset / 2;
}

bool FramePool::allocate(AVCodecContext* codec, AVFrame* frame) {
    if (!hugePagesOnRequest() || !(codec->codec->capabilities & AV_CODEC_CAP_DR1) ||
        codec->hw_frames_ctx)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (frame->format != layout_.format || frame->width != layout_.width ||
        frame->height != layout_.height) {
        // A new picture size: buffers of the old one are freed as the frames using them go.
        av_buffer_pool_uninit(&pool_);
        Layout layout;
        if (layOut(codec, frame, layout))
            pool_ = av_buffer_pool_init(layout.bytes, allocateHugeBuffer);
        layout.format = frame->format;
        layout.width = frame->width;
        layout.height = frame->height;
        layout_ = layout;
    }
    if (!pool_) return false;
    AVBufferRef* buffer = av_buffer_pool_get(pool_);
    if (!buffer) return false;
    frame->buf[0] = buffer;
    for (int i = 0; i < layout_.planes; ++i) {
        frame->data[i] = buffer->data + layout_.offsets[i];
        frame->linesize[i] = layout_.linesizes[i];
    }
    frame->extended_data = frame->data;
    return true;
}

}  // namespace video
