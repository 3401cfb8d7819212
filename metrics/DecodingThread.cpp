/*
 * A worker thread decodes one video and passes its frames through a bounded queue to next(), which
 * swaps the planes out and keeps the caller's old buffers for reuse. Beside the frames it records
 * their plane formats by sequence number, so that formatOf() can tell another video's thread what
 * to convert to. One mutex guards this shared state, and one condition variable wakes both sides.
 */
#include "metrics/DecodingThread.h"

#include <utility>

namespace metrics {

// The state is reset without the lock because stop() has joined the old thread. `source` is
// captured by reference and must outlive the reading.
void DecodingThread::start(video::VideoSource& source, int ahead, FormatOf formatOf) {
    stop();
    frames_.clear();
    formats_.clear();
    formatBase_ = taken_ = 0;
    ended_ = stopping_ = false;
    thread_ = std::thread(
        [this, &source, ahead, formatOf = std::move(formatOf)] { run(source, ahead, formatOf); });
}

void DecodingThread::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stays set until the next start(), so that next() returns a default Frame (status end)
        // instead of waiting.
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    for (Frame& frame : frames_) spare_.push_back(std::move(frame.planes));
    frames_.clear();
}

void DecodingThread::run(video::VideoSource& source, int ahead, FormatOf formatOf) {
    int sequence = 0;
    bool ended = false;
    for (;;) {
        video::Planes planes;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The queue holds at most `ahead` entries: with 4, decoding resumes once 3 are left.
            changed_.wait(lock, [&] { return stopping_ || int(frames_.size()) < ahead; });
            if (stopping_) return;
            if (!spare_.empty()) {
                planes = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        Frame read;
        read.frame = source.nextFrameIndex();
        read.status = Status::end;
        if (read.frame < source.frameCount()) {
            if (!source.grab()) {
                // A frame that does not decode, unless the video ended there.
                if (source.nextFrameIndex() < source.frameCount()) read.status = Status::unreadable;
            } else {
                video::PlanesFormat format;
                // Called without mutex_ held, since it may wait for another video's thread. grab()
                // has already moved the source on, so an unwanted frame still uses up its sequence
                // number.
                const bool wanted = !formatOf || formatOf(sequence, format);
                read.status = wanted && source.retrievePlanes(planes, format) ? Status::planes
                                                                              : Status::unreadable;
            }
        }
        read.planes = std::move(planes);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Each read adds one entry, even without planes, so that a format's position stays
            // sequence - formatBase_.
            if (read.status == Status::planes)
                formats_.push_back(read.planes.format);
            else
                formats_.push_back(std::nullopt);
            frames_.push_back(std::move(read));
            ended = ended_ = frames_.back().status == Status::end;
        }
        changed_.notify_all();
        ++sequence;
        if (ended) return;
    }
}

DecodingThread::Frame DecodingThread::next(video::Planes& planes) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || !frames_.empty(); });
    if (frames_.empty()) return {};
    if (frames_.front().status == Status::end) {  // kept: every later call ends too
        Frame end;
        end.frame = frames_.front().frame;
        return end;
    }
    Frame frame = std::move(frames_.front());
    frames_.pop_front();
    std::swap(planes, frame.planes);
    spare_.push_back(std::move(frame.planes));
    ++taken_;
    // The other video has read (and so asked the format of) every frame handed out.
    while (formatBase_ < taken_ - 1 && !formats_.empty()) {
        // The format of the frame taken last is kept: after three frames formatBase_ is 2, and
        // formatOf() returns false for sequences 0 and 1.
        formats_.pop_front();
        ++formatBase_;
    }
    lock.unlock();
    changed_.notify_all();
    return frame;
}

bool DecodingThread::formatOf(int sequence, video::PlanesFormat& format) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(
        lock, [&] { return stopping_ || ended_ || sequence < formatBase_ + int(formats_.size()); });
    const int at = sequence - formatBase_;
    if (at < 0 || at >= int(formats_.size()) || !formats_[at]) return false;
    format = *formats_[at];
    return true;
}

}  // namespace metrics
