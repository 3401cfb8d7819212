/*
 * Decodes one run of frames at a time on a lasting background thread, which sleeps on changed_
 * between jobs. start() and cancel() raise generation_ under mutex_; the thread decodes with the
 * mutex released and publishes its frames only if the number has not moved since. take() waits for
 * busy_ to fall and moves the frames to its caller.
 */
#include "video/FillBehind.h"

#include "video/Decoder.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <utility>

namespace video {

FillBehind::~FillBehind() { stop(); }

// Call with mutex_ held, as frames_ is shared with the thread.
void FillBehind::dropFrames() {
    for (AVFrame*& frame : frames_) av_frame_free(&frame);
    frames_.clear();
}

void FillBehind::start(Job job) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    cancelled_ = true;  // the job under way, if any, is of no use now
    dropFrames();
    jobFirst_ = job.first;
    end_ = job.end;
    job_ = std::move(job);
    pending_ = haveJob_ = busy_ = true;
    succeeded_ = false;
    // One thread for all the jobs: a seek never waits for the last one's to end.
    if (!thread_.joinable()) thread_ = std::thread(&FillBehind::work, this);
    changed_.notify_all();
}

void FillBehind::cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    cancelled_ = true;
    pending_ = haveJob_ = busy_ = false;
    dropFrames();
}

void FillBehind::stop() {
    cancel();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quitting_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    // The thread has been joined, so a later start() can make a new one that does not quit at
    // once.
    quitting_ = false;
}

void FillBehind::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return pending_ || quitting_; });
        if (quitting_) return;
        // Copied, since start() may replace job_ while decode() runs without the lock.
        const Job job = job_;
        const long long generation = generation_;
        pending_ = false;
        // Cleared here and not in start(), so that a decode() still busy with a replaced job sees
        // the flag and ends.
        cancelled_ = false;
        lock.unlock();
        int first = 0;
        std::vector<AVFrame*> frames;
        const bool reached = decode(job, first, frames);
        lock.lock();
        if (generation != generation_) {  // cancelled or replaced meanwhile
            for (AVFrame*& frame : frames) av_frame_free(&frame);
            continue;
        }
        frames_ = std::move(frames);
        first_ = first;
        succeeded_ = reached;
        busy_ = false;
        changed_.notify_all();
    }
}

bool FillBehind::fills(int frame, int end) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!haveJob_ || end_ != end) return false;
    // With a job for 90 up to 120, frame 100 counts during decoding and frame 80 does not; once
    // done, the outcome alone decides.
    return busy_ ? frame >= jobFirst_ && frame < end_ : succeeded_;
}

bool FillBehind::take(int& first, std::vector<AVFrame*>& frames) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!haveJob_) return false;
    changed_.wait(lock, [this] { return !busy_; });
    haveJob_ = false;
    if (!succeeded_) return false;
    first = first_;
    frames = std::move(frames_);
    frames_.clear();
    return true;
}

bool FillBehind::decode(const Job& job, int& first, std::vector<AVFrame*>& frames) {
    auto forget = [&frames] {
        for (AVFrame*& kept : frames) av_frame_free(&kept);
        frames.clear();
    };
    Decoder decoder;
    decoder.setThreads(job.threads);
    bool atKeyframe = false;
    if (!cancelled_ && decoder.open(job.path)) {
        // A seek may land past the keyframe, where skipTo() fails, so the points are tried in
        // turn.
        for (int64_t point : job.index->seekPointsFor(job.key))
            if (decoder.seekBefore(point) && decoder.skipTo(job.key)) {
                atKeyframe = true;
                break;
            }
    }
    first = job.first;  // of the run collected
    int current = -1;   // the frame the decoder holds, numbered as the source numbers it
    if (atKeyframe) {
        decoder.dropUnreferencedFramesUntil(job.decodedWhole, job.target);
        while (!cancelled_ && current < job.end - 1 && decoder.decodeNext()) {
            const int frame = job.index->frameAfter(current, decoder.timestamp());
            if (frame < 0) continue;  // not a frame the file shows
            current = frame;
            ++decoded_;
            if (frame < job.first) continue;
            if (frame >= job.end) break;
            // Only an unbroken run up to the end is of use: a frame missing starts it again.
            if (frame != first + static_cast<int>(frames.size())) {
                forget();
                first = frame;
            }
            AVFrame* copy = av_frame_clone(decoder.frame());
            if (!copy) break;
            frames.push_back(copy);
        }
    }
    // The sum also catches a last frame that could not be cloned: with end 20, current is 19, but
    // first 17 plus 2 kept gives 19.
    const bool reached = !cancelled_ && current == job.end - 1 && !frames.empty() &&
                         first + static_cast<int>(frames.size()) == job.end;
    if (!reached) forget();
    return reached;
}

}  // namespace video
