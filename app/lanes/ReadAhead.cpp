#include "app/lanes/ReadAhead.h"

#include <utility>

namespace framepair {

void ReadAhead::start(video::VideoSource& source, int firstFrame, int count, bool readOn) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool same = source_ == &source && count_ == count && firstNotTaken() == firstFrame;
        if (same && reading_) {
            readOn_ = readOn;
            return;
        }
    }
    finish();
    if (source_ != &source || count_ != count || firstNotTaken() != firstFrame) {
        putBack();
        source_ = &source;
        count_ = count;
        nextFirst_ = sourceNext_ = firstFrame;
    }
    readOn_ = readOn;
    // A reading stopped within a run leaves the source past the run's first frame;
    // those frames were just decoded, so going back to it costs no decoding.
    if (sourceNext_ != nextFirst_) {
        source_->seek(nextFirst_);
        sourceNext_ = nextFirst_;
    }
    reading_ = true;
    thread_ = std::thread(&ReadAhead::readRuns, this);
}

void ReadAhead::readRuns() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        changed_.wait(lock,
                      [this] { return stopping_ || static_cast<int>(runs_.size()) < kRunsHeld; });
        if (stopping_) break;
        Run run;
        run.firstFrame = nextFirst_;
        std::swap(run.picture, spare_);
        lock.unlock();
        const bool whole = readRun(run);
        lock.lock();
        if (!whole) break;  // stopped within the run: it is dropped, nextFirst_ stays
        nextFirst_ += count_;
        const bool readOn = readOn_ && run.read;  // past the end there is nothing more
        runs_.push_back(std::move(run));
        changed_.notify_all();
        if (!readOn) break;
    }
    reading_ = false;
    changed_.notify_all();
}

bool ReadAhead::readRun(Run& run) {
    for (int i = 0; i < count_; ++i) {
        if (stopping_) return false;
        ++sourceNext_;
        if (i < count_ - 1)
            source_->grab();
        else
            run.read = (keepDecoded_ ? source_->read(run.picture, run.decoded)
                                     : source_->read(run.picture)) &&
                       !run.picture.empty();
    }
    return true;
}

int ReadAhead::firstNotTaken() const {
    return runs_.empty() ? nextFirst_ : runs_.front().firstFrame;
}

bool ReadAhead::holds(int firstFrame, int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!source_ || count_ != count) return false;
    changed_.wait(lock, [this] { return !runs_.empty() || !reading_; });
    return !runs_.empty() && runs_.front().firstFrame == firstFrame;
}

bool ReadAhead::take(cv::Mat& picture, video::FrameRef* decoded) {
    std::lock_guard<std::mutex> lock(mutex_);
    Run& run = runs_.front();
    std::swap(picture, run.picture);
    if (decoded) *decoded = std::move(run.decoded);
    // The picture replaced is read into again: no new memory for every run.
    spare_ = std::move(run.picture);
    const bool read = run.read;
    runs_.pop_front();
    changed_.notify_all();
    return read;
}

void ReadAhead::finish() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    stopping_ = false;
}

void ReadAhead::putBack() {
    finish();
    if (!source_) return;
    // The frames read ahead are the last ones decoded: the source keeps them,
    // so going back to the first of them costs no decoding.
    const int first = firstNotTaken();
    if (sourceNext_ != first) source_->seek(first);
    runs_.clear();
    source_ = nullptr;
}

void ReadAhead::forget() {
    finish();
    runs_.clear();
    source_ = nullptr;
}

}  // namespace framepair
