#pragma once

#include <cstddef>
#include <mutex>

struct AVBufferPool;
struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;

namespace video {

// Room for a codec's decoded frames, in memory the kernel may back with huge pages.
//
// A player keeps many decoded frames at once (those read ahead, those kept for stepping
// back), so at the start of play the codec asks for dozens of new frame buffers. Memory
// written for the first time costs a page fault for every 4 KB; on a virtual machine a
// fault is dear (about 12 µs, some 0.4 s for the 160 MB two 1080p videos fill when fast
// play starts), where a 2 MB huge page covers 512 of them in one. Each buffer holds all
// the planes of one frame; the buffers are carved one after another from 64 MB stretches
// of address space that start on a 2 MB boundary (the kernel backs only what is written),
// and are used again once the codec and the kept frames let go of them. Frames smaller
// than a huge page share them too: what the faults cost is the memory written, not the
// size of each frame (a 720p video fills as many bytes in more, smaller buffers).
//
// Only frames whose planes are laid out in memory the usual way are given room here;
// allocate() declines the rest (palettes, hardware frames) and the codec's own
// allocation serves them.
class FramePool {
public:
    FramePool() = default;
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // Gives `frame` (its format, width and height set by the codec) planes laid out as
    // the codec needs them; false when this pool does not serve such frames, or there is
    // no memory. Safe to call from the codec's several decoding threads at once.
    bool allocate(AVCodecContext* codec, AVFrame* frame);

    // Whether the kernel can back memory with huge pages on request (read once).
    static bool hugePagesOnRequest();

    struct Slab;

private:
    struct Layout {
        int format = -1, width = 0, height = 0;
        int linesizes[4] = {};
        std::size_t offsets[4] = {};  // of each plane from the start of the buffer
        int planes = 0;
        std::size_t bytes = 0;  // of the buffer, padding and rounding included
    };
    bool layOut(AVCodecContext* codec, const AVFrame* frame, Layout& layout) const;
    static Slab* newSlab(std::size_t bytes);
    static AVBufferRef* carveBuffer(void* pool, std::size_t bytes);

    std::mutex mutex_;  // guards the layout and the pool, which change with the picture size
    Layout layout_;
    AVBufferPool* pool_ = nullptr;
    Slab* slab_ = nullptr;  // the slab buffers are carved from now
};

}  // namespace video
