/*
 * Shares decoded pictures through av_frame_clone's reference counting instead of copying pixels.
 */
#include "video/FrameRef.h"

#include <utility>

extern "C" {
#include <libavutil/frame.h>
}

namespace video {

FrameRef::FrameRef(const AVFrame* frame) : frame_(frame ? av_frame_clone(frame) : nullptr) {}

FrameRef& FrameRef::operator=(const FrameRef& other) {
    if (this != &other) *this = FrameRef(other);
    return *this;
}

FrameRef& FrameRef::operator=(FrameRef&& other) noexcept {
    // The swap hands this object's old frame to other, whose reset then frees it.
    std::swap(frame_, other.frame_);
    other.reset();
    return *this;
}

void FrameRef::reset() { av_frame_free(&frame_); }

}  // namespace video
