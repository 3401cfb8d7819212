#pragma once

#include <cstddef>
#include <deque>

struct AVFrame;

namespace video {

// The decoded pictures (still in the decoder's own pixel format, shared with it by
// reference) of the last run of consecutive frames, so that stepping back over them needs
// neither a seek nor any decoding. Bounded by a number of frames and a number of bytes:
// the oldest go first.
class RecentFrames {
public:
    RecentFrames() = default;
    ~RecentFrames();
    RecentFrames(const RecentFrames&) = delete;
    RecentFrames& operator=(const RecentFrames&) = delete;

    void setLimits(int maxFrames, std::size_t maxBytes);
    // Keeps a reference to `frame` as frame `frameIndex`. A frame that does not follow the
    // last one kept starts a new run.
    void add(int frameIndex, const AVFrame* frame);
    // The picture of frame `frameIndex`, or nullptr when it is not kept.
    const AVFrame* find(int frameIndex) const;
    bool empty() const { return frames_.empty(); }
    int last() const {
        return first_ + static_cast<int>(frames_.size()) - 1;
    }  // first_ - 1 when empty
    std::size_t bytes() const { return bytes_; }
    int size() const { return static_cast<int>(frames_.size()); }
    void clear();

private:
    void dropOldest();

    std::deque<AVFrame*> frames_;
    int first_ = 0;  // the index of frames_.front()
    int maxFrames_ = 0;
    std::size_t maxBytes_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace video
