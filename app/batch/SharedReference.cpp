/*
 * One decoder thread fills a map of frames and the readers take from it, meeting on one mutex and
 * one condition variable. A successful open comes first, then start, then the readers' calls. A
 * reader's call of frame or finished moves its position, which drops passed frames and lets the
 * decoder go further.
 */
#include "app/batch/SharedReference.h"

#include <algorithm>
#include <climits>

namespace framepair {

SharedReference::~SharedReference() {
    {
        // Set under the mutex, so the decoder cannot miss it between testing its condition and
        // falling asleep. The lock is released before the join because the decoder needs it to
        // wake and return.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (decoder_.joinable()) decoder_.join();
}

bool SharedReference::open(const std::string& path) {
    source_.setKeepRecentFrames(false);  // read forward only
    if (source_.open(path)) return true;
    error_ = "cannot read " + path + ": " + source_.openError();
    return false;
}

void SharedReference::start(const std::vector<std::pair<int, int>>& ranges) {
    int first = INT_MAX, end = 0;
    positions_.clear();
    for (const auto& [from, to] : ranges) {
        // An empty range counts as finished and does not hold the minimum down: {10, 50}, {0, 0}
        // and {5, 40} decode frames 5 to 49.
        positions_.push_back(from < to ? from : INT_MAX);
        if (from < to) first = std::min(first, from), end = std::max(end, to);
    }
    if (first >= end) return;
    decoded_ = first;
    decoder_ = std::thread(&SharedReference::decode, this, first, end);
}

int SharedReference::lowestNeeded() const {
    return positions_.empty() ? INT_MAX : *std::min_element(positions_.begin(), positions_.end());
}

void SharedReference::decode(int first, int end) {
    const bool placed = source_.seek(first);
    for (int frame = first; frame < end; ++frame) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || frame < lowestNeeded() + kFramesAhead; });
            if (stopping_) return;
            if (frame >= lowestNeeded() + kFramesAhead) return;
        }
        std::shared_ptr<video::Planes> planes;
        // A frame that does not decode leaves the next ones where they are.
        if (placed && (source_.nextFrameIndex() == frame || source_.seek(frame)) &&
            source_.grab()) {
            planes = std::make_shared<video::Planes>();
            if (!source_.retrievePlanes(*planes)) planes.reset();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // A null is stored too, and decoded_ moves on, so a reader waiting for a broken frame is
        // woken and gets null.
        frames_[frame] = std::move(planes);
        decoded_ = frame + 1;
        changed_.notify_all();
    }
}

std::shared_ptr<const video::Planes> SharedReference::frame(int reader, int frame) {
    std::unique_lock<std::mutex> lock(mutex_);
    positions_[reader] = frame;
    // The frames every reader has passed go.
    const int lowest = lowestNeeded();
    // With readers at 10 and 14 the frames below 10 go; planes a reader still holds live on
    // through its shared_ptr.
    frames_.erase(frames_.begin(), frames_.lower_bound(lowest));
    changed_.notify_all();
    changed_.wait(lock, [&] { return stopping_ || decoded_ > frame; });
    const auto found = frames_.find(frame);
    return found == frames_.end() ? nullptr : found->second;
}

void SharedReference::finished(int reader) {
    std::lock_guard<std::mutex> lock(mutex_);
    positions_[reader] = INT_MAX;
    frames_.erase(frames_.begin(), frames_.lower_bound(lowestNeeded()));
    changed_.notify_all();
}

}  // namespace framepair
