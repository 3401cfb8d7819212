#pragma once

#include "video/HdrSignal.h"
#include "video/PixelLayout.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <deque>
#include <vector>

struct AVFrame;

namespace video {

// The last run of consecutive frames decoded, so that stepping back over them needs
// neither a seek nor any decoding. A frame converted for showing is kept as that picture
// (the size it is shown at: a fraction of the decoded frame); a frame decoded and not
// converted (skipped at high speed, or read ahead) is kept as the decoded frame, shared
// with the decoder by reference, until it is converted. Bounded by a number of frames,
// a number of bytes in all and a number of bytes of decoded frames: the oldest go first.
class RecentFrames {
public:
    // What a picture was converted for: the largest size asked for, the pixel layout and
    // the tone curve of HDR frames.
    struct Shape {
        cv::Size largest;
        PixelLayout layout = PixelLayout::bgr;
        ToneCurve curve = ToneCurve::none;
        bool operator==(const Shape& other) const {
            return largest == other.largest && layout == other.layout && curve == other.curve;
        }
    };

    RecentFrames() = default;
    ~RecentFrames();
    RecentFrames(const RecentFrames&) = delete;
    RecentFrames& operator=(const RecentFrames&) = delete;

    void setLimits(int maxFrames, std::size_t maxBytes,
                   std::size_t maxDecodedBytes = static_cast<std::size_t>(-1));
    // Keeps a reference to `frame` as frame `frameIndex`. A frame that does not follow the
    // last one kept starts a new run.
    void add(int frameIndex, const AVFrame* frame);
    // Takes over `frames` (references) as frames `firstIndex` on, when they end just
    // before the first frame kept: the run then reaches further back. Otherwise, or
    // beyond the limits (the oldest go first), they are freed.
    void addBefore(int firstIndex, std::vector<AVFrame*>& frames);
    // Keeps a copy of `picture`, converted for `shape`, for kept frame `frameIndex` in place
    // of its decoded frame (nothing when the frame is not kept, or when the picture is not
    // smaller than the decoded frame).
    void keepPicture(int frameIndex, const cv::Mat& picture, const Shape& shape);
    // The decoded frame kept for `frameIndex` (nullptr when it is not kept, or kept only
    // as a picture).
    const AVFrame* find(int frameIndex) const;
    // The picture kept for `frameIndex` when it was converted for `shape`, else nullptr.
    const cv::Mat* pictureOf(int frameIndex, const Shape& shape) const;
    // Every frame from `frameIndex` to the last one is kept and can be delivered for
    // `shape` (as a decoded frame or a picture converted for it).
    bool deliversFrom(int frameIndex, const Shape& shape) const;
    // Drops the oldest frames up to the newest kept only as a picture not converted for
    // `shape`, so every frame left can be delivered for it.
    void keepOnlyDeliverable(const Shape& shape);
    bool empty() const { return kept_.empty(); }
    int first() const { return first_; }
    int last() const {
        return first_ + static_cast<int>(kept_.size()) - 1;
    }  // first_ - 1 when empty
    std::size_t bytes() const { return bytes_; }
    std::size_t decodedBytes() const { return decodedBytes_; }
    int size() const { return static_cast<int>(kept_.size()); }
    void clear();

private:
    struct Kept {
        AVFrame* frame = nullptr;  // until it is converted
        cv::Mat picture;
        Shape shape;
    };
    const Kept* at(int frameIndex) const;
    void releaseFrame(Kept& kept);
    void dropOldest();
    void keepWithinLimits();

    std::deque<Kept> kept_;
    int first_ = 0;  // the index of kept_.front()
    int maxFrames_ = 0;
    std::size_t maxBytes_ = 0;
    std::size_t maxDecodedBytes_ = 0;
    std::size_t bytes_ = 0;
    std::size_t decodedBytes_ = 0;
    cv::Mat spare_;  // the picture buffer of the last frame dropped, used again for the next
};

}  // namespace video
