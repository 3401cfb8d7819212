/*
 * Keeps an unbroken run of recent frames, numbered from first_ to last(), each as a decoded frame
 * or as a smaller converted picture. add() extends the run at its end and addBefore() at its
 * front, while keepPicture() swaps a decoded frame for its picture. Each of these keeps bytes_ and
 * decodedBytes_ in step and then lets keepWithinLimits() drop from the oldest end. Dropping only
 * there is what keeps the numbering whole.
 */
#include "video/RecentFrames.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <utility>

namespace video {
namespace {

// Counts whole buffers, padding included. A buffer shared by two frames is counted for both.
std::size_t bytesOf(const AVFrame* frame) {
    std::size_t total = 0;
    for (const AVBufferRef* buffer : frame->buf) total += buffer ? buffer->size : 0;
    return total;
}

std::size_t bytesOf(const cv::Mat& picture) { return picture.total() * picture.elemSize(); }

}  // namespace

RecentFrames::~RecentFrames() { clear(); }

void RecentFrames::setLimits(int maxFrames, std::size_t maxBytes, std::size_t maxDecodedBytes) {
    maxFrames_ = maxFrames;
    maxBytes_ = maxBytes;
    maxDecodedBytes_ = maxDecodedBytes;
    keepWithinLimits();
}

void RecentFrames::add(int frameIndex, const AVFrame* frame) {
    // A jump, or the same index again, would break the numbering, so the run starts afresh.
    if (!kept_.empty() && frameIndex != last() + 1) clear();
    if (maxFrames_ <= 0 || !frame) return;
    AVFrame* copy = av_frame_clone(frame);  // a new reference to the same pictures
    if (!copy) {
        // Leaving just this frame out would make a hole in the run.
        clear();
        return;
    }
    if (kept_.empty()) first_ = frameIndex;
    kept_.push_back(Kept{copy, {}, {}});
    const std::size_t size = bytesOf(copy);
    bytes_ += size;
    decodedBytes_ += size;
    keepWithinLimits();
}

// Takes over the frames, which must not be null: those that do not join the run are freed, and the
// vector comes back empty. With first_ at 10, four frames from 6 fit, as 6 + 4 = 10; they go in
// from the back as 9, 8, 7, 6.
void RecentFrames::addBefore(int firstIndex, std::vector<AVFrame*>& frames) {
    const bool endsAtFirst =
        !kept_.empty() && firstIndex + static_cast<int>(frames.size()) == first_;
    for (auto frame = frames.rbegin(); endsAtFirst && frame != frames.rend(); ++frame) {
        kept_.push_front(Kept{*frame, {}, {}});
        *frame = nullptr;
        const std::size_t size = bytesOf(kept_.front().frame);
        bytes_ += size;
        decodedBytes_ += size;
        --first_;
    }
    for (AVFrame*& frame : frames) av_frame_free(&frame);
    frames.clear();
    // Trimming starts at the oldest end, so the frames just added are the first to go.
    keepWithinLimits();
}

void RecentFrames::keepPicture(int frameIndex, const cv::Mat& picture, const Shape& shape) {
    // The entry belongs to this object, which is not const here; only the shared lookup is.
    Kept* kept = const_cast<Kept*>(at(frameIndex));
    if (!kept || picture.empty()) return;
    // A picture larger than its decoded frame (shown at full size, say) saves nothing. At
    // full size the decoded frame stays in any case: its values are read out (DecodedSample).
    const bool fullSize = shape.largest.width <= 0 || shape.largest.height <= 0;
    if (kept->frame && (fullSize || bytesOf(picture) >= bytesOf(kept->frame))) return;
    // The old picture is taken off the count before copyTo() can change its size.
    bytes_ -= bytesOf(kept->picture);
    if (kept->picture.empty()) std::swap(kept->picture, spare_);
    picture.copyTo(kept->picture);  // into the spare buffer when it has the same size
    kept->shape = shape;
    bytes_ += bytesOf(kept->picture);
    releaseFrame(*kept);
    keepWithinLimits();
}

// Null also for a frame in the run that is now held only as a picture.
const AVFrame* RecentFrames::find(int frameIndex) const {
    const Kept* kept = at(frameIndex);
    return kept ? kept->frame : nullptr;
}

const cv::Mat* RecentFrames::pictureOf(int frameIndex, const Shape& shape) const {
    const Kept* kept = at(frameIndex);
    return kept && !kept->picture.empty() && kept->shape == shape ? &kept->picture : nullptr;
}

bool RecentFrames::deliversFrom(int frameIndex, const Shape& shape) const {
    if (!at(frameIndex)) return false;
    for (int frame = frameIndex; frame <= last(); ++frame)
        if (!find(frame) && !pictureOf(frame, shape)) return false;
    return true;
}

void RecentFrames::keepOnlyDeliverable(const Shape& shape) {
    // Looks back from the newest frame for the first that cannot be delivered, and drops it with
    // all before it. In a run of 10 to 15 where 12 fails, 13 to 15 stay.
    for (int frame = last(); frame >= first_; --frame) {
        if (find(frame) || pictureOf(frame, shape)) continue;
        while (!kept_.empty() && first_ <= frame) dropOldest();
        return;
    }
}

void RecentFrames::clear() {
    while (!kept_.empty()) dropOldest();
    first_ = 0;
}

const RecentFrames::Kept* RecentFrames::at(int frameIndex) const {
    if (kept_.empty() || frameIndex < first_ || frameIndex > last()) return nullptr;
    // The pointer holds until its entry is dropped; adding at either end of a deque does not move
    // the others.
    return &kept_[static_cast<std::size_t>(frameIndex - first_)];
}

void RecentFrames::releaseFrame(Kept& kept) {
    if (!kept.frame) return;
    // Measured before the free, which also sets the pointer to null, so a second call does
    // nothing.
    const std::size_t size = bytesOf(kept.frame);
    bytes_ -= size;
    decodedBytes_ -= size;
    av_frame_free(&kept.frame);
}

void RecentFrames::dropOldest() {
    // The run must not be empty. The picture is counted off before the move empties it; its buffer
    // then waits in spare_, outside bytes_, for keepPicture() to reuse.
    Kept& oldest = kept_.front();
    releaseFrame(oldest);
    bytes_ -= bytesOf(oldest.picture);
    if (!oldest.picture.empty()) spare_ = std::move(oldest.picture);
    kept_.pop_front();
    ++first_;
}

// The run stays unbroken: too many decoded bytes drop every frame up to the oldest
// decoded one.
void RecentFrames::keepWithinLimits() {
    while (size() > maxFrames_ || (bytes_ > maxBytes_ && size() > 1)) dropOldest();
    while (decodedBytes_ > maxDecodedBytes_ && size() > 1) dropOldest();
}

}  // namespace video
