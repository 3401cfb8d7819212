#include "video/FramePool.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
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

// Address space is reserved for many buffers at once and the buffers are carved from it
// one after the other, so they share huge pages instead of each rounding up to whole ones;
// the kernel backs only the pages written.
constexpr std::size_t kSlabBytes = std::size_t{64} << 20;

}  // namespace

// A stretch of address space the buffers are carved from. It goes when the pool has moved
// on to another and the last buffer carved from it is freed.
struct FramePool::Slab {
    uint8_t* start = nullptr;
    std::size_t bytes = 0;
    std::size_t carved = 0;     // only the pool carves, under its lock
    std::atomic<int> users{1};  // buffers not freed, and the pool while it carves here

    void release() {
        if (--users > 0) return;
        munmap(start, bytes);
        delete this;
    }
};

namespace {

void releaseBuffer(void* slab, uint8_t*) { static_cast<FramePool::Slab*>(slab)->release(); }

}  // namespace

FramePool::Slab* FramePool::newSlab(std::size_t bytes) {
    void* region = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) return nullptr;
    auto* first = static_cast<uint8_t*>(region);
    auto* start =
        reinterpret_cast<uint8_t*>(roundedUp(reinterpret_cast<std::uintptr_t>(first), kHugePage));
    // The slack before the boundary and after the slab goes back.
    if (start > first) munmap(first, static_cast<std::size_t>(start - first));
    const std::size_t after = static_cast<std::size_t>(first + bytes + kHugePage - (start + bytes));
    if (after > 0) munmap(start + bytes, after);
    madvise(start, bytes, MADV_HUGEPAGE);  // a hint: without it the slab still works
    Slab* slab = new Slab;
    slab->start = start;
    slab->bytes = bytes;
    return slab;
}

// Called by the pool (from allocate(), under the lock) when it has no free buffer.
AVBufferRef* FramePool::carveBuffer(void* pool, std::size_t bytes) {
    auto* self = static_cast<FramePool*>(pool);
    Slab*& slab = self->slab_;
    if (!slab || slab->carved + bytes > slab->bytes) {
        Slab* next = newSlab(std::max(kSlabBytes, roundedUp(bytes, kHugePage)));
        if (!next) return nullptr;
        if (slab) slab->release();
        slab = next;
    }
    uint8_t* data = slab->start + slab->carved;
    AVBufferRef* buffer = av_buffer_create(data, bytes, releaseBuffer, slab, 0);
    if (!buffer) return nullptr;
    slab->carved += bytes;
    ++slab->users;
    return buffer;
}

FramePool::~FramePool() {
    av_buffer_pool_uninit(&pool_);
    if (slab_) slab_->release();
}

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
    layout.bytes = offset;
    return true;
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
            pool_ = av_buffer_pool_init2(layout.bytes, this, carveBuffer, nullptr);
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
