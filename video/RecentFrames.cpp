#include "video/RecentFrames.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace video {
namespace {

std::size_t bytesOf(const AVFrame* frame) {
    std::size_t total = 0;
    for (const AVBufferRef* buffer : frame->buf) total += buffer ? buffer->size : 0;
    return total;
}

}  // namespace

RecentFrames::~RecentFrames() { clear(); }

void RecentFrames::setLimits(int maxFrames, std::size_t maxBytes) {
    maxFrames_ = maxFrames;
    maxBytes_ = maxBytes;
    while (size() > maxFrames_ || (bytes_ > maxBytes_ && size() > 1)) dropOldest();
}

void RecentFrames::add(int frameIndex, const AVFrame* frame) {
    if (!frames_.empty() && frameIndex != last() + 1) clear();
    if (maxFrames_ <= 0 || !frame) return;
    AVFrame* copy = av_frame_clone(frame);  // a new reference to the same pictures
    if (!copy) {
        clear();
        return;
    }
    if (frames_.empty()) first_ = frameIndex;
    frames_.push_back(copy);
    bytes_ += bytesOf(copy);
    while (size() > maxFrames_ || (bytes_ > maxBytes_ && size() > 1)) dropOldest();
}

const AVFrame* RecentFrames::find(int frameIndex) const {
    if (frames_.empty() || frameIndex < first_ || frameIndex > last()) return nullptr;
    return frames_[static_cast<std::size_t>(frameIndex - first_)];
}

void RecentFrames::clear() {
    while (!frames_.empty()) dropOldest();
    first_ = 0;
}

void RecentFrames::dropOldest() {
    AVFrame* oldest = frames_.front();
    bytes_ -= bytesOf(oldest);
    av_frame_free(&oldest);
    frames_.pop_front();
    ++first_;
}

}  // namespace video
