#include "video/FillBehind.h"

#include "video/Decoder.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <utility>

namespace video {

FillBehind::~FillBehind() {
    cancel();
    if (thread_.joinable()) thread_.join();
    dropFrames();
}

void FillBehind::dropFrames() {
    for (AVFrame*& frame : frames_) av_frame_free(&frame);
    frames_.clear();
}

void FillBehind::start(Job job) {
    cancelled_ = true;
    if (thread_.joinable()) thread_.join();
    cancelled_ = false;
    std::lock_guard<std::mutex> lock(mutex_);
    dropFrames();
    haveJob_ = busy_ = true;
    succeeded_ = false;
    jobFirst_ = job.first;
    end_ = job.end;
    thread_ = std::thread(&FillBehind::run, this, std::move(job));
}

void FillBehind::cancel() {
    cancelled_ = true;
    std::lock_guard<std::mutex> lock(mutex_);
    haveJob_ = false;
    if (!busy_) dropFrames();
}

void FillBehind::stop() {
    cancel();
    if (thread_.joinable()) thread_.join();
    dropFrames();
}

bool FillBehind::fills(int frame, int end) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!haveJob_ || end_ != end) return false;
    return busy_ ? frame >= jobFirst_ && frame < end_ : succeeded_;
}

bool FillBehind::take(int& first, std::vector<AVFrame*>& frames) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!haveJob_) return false;
    finished_.wait(lock, [this] { return !busy_; });
    haveJob_ = false;
    if (!succeeded_) return false;
    first = first_;
    frames = std::move(frames_);
    frames_.clear();
    return true;
}

void FillBehind::run(Job job) {
    std::vector<AVFrame*> frames;
    auto forget = [&frames] {
        for (AVFrame*& kept : frames) av_frame_free(&kept);
        frames.clear();
    };
    Decoder decoder;
    decoder.setThreads(job.threads);
    bool atKeyframe = false;
    if (decoder.open(job.path)) {
        for (int64_t point : job.index->seekPointsFor(job.key))
            if (decoder.seekBefore(point) && decoder.skipTo(job.key)) {
                atKeyframe = true;
                break;
            }
    }
    int first = job.first;  // of the run collected
    int current = -1;       // the frame the decoder holds, numbered as the source numbers it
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
    const bool reached = !cancelled_ && current == job.end - 1 && !frames.empty() &&
                         first + static_cast<int>(frames.size()) == job.end;
    if (!reached) forget();
    std::lock_guard<std::mutex> lock(mutex_);
    frames_ = std::move(frames);
    first_ = first;
    succeeded_ = reached;
    busy_ = false;
    finished_.notify_all();
}

}  // namespace video
