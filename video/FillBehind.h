#pragma once

#include "video/FrameIndex.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVFrame;

namespace video {

// Decodes, on a thread of its own and with a decoder of its own, the frames just before
// a seek's target: a seek decodes whole only the frames it must (dropping the others no
// frame refers to), shows its frame, and the frames a step back reaches come in behind
// it. The source's own decoder is not touched, so it goes on holding the frame shown.
class FillBehind {
public:
    // Frames `first` .. end - 1 of the file at `path` (those of them the decoder delivers
    // in an unbroken run up to end - 1), decoded from `key` (the keyframe the source
    // reached them from), whole from `decodedWhole` seconds before `target` (a timestamp)
    // on: before that the frames no other frame refers to are dropped, as the source does.
    struct Job {
        std::string path;
        int threads = 0;
        const FrameIndex* index = nullptr;  // outlives the job (the source's own index)
        FrameIndex::Keyframe key{};
        int first = 0, end = 0;
        double decodedWhole = 0;
        int64_t target = 0;
    };

    FillBehind() = default;
    ~FillBehind();
    FillBehind(const FillBehind&) = delete;
    FillBehind& operator=(const FillBehind&) = delete;

    // Starts a job; the one before is dropped.
    void start(Job job);
    // Drops the job (its thread stops after the frame it decodes).
    void cancel();
    // Drops the job and waits for its thread to stop.
    void stop();
    // The frames of the job, waiting for it to end: false when there is no job, or it was
    // cancelled or did not reach its frames. On true `first` is the job's first frame and
    // `frames` (references the caller now owns) run from there to the job's end.
    bool take(int& first, std::vector<AVFrame*>& frames);
    // The job's run ends at `end`, and it is done (take() would not wait) or may still
    // deliver frame `frame`.
    bool fills(int frame, int end) const;
    // Frames decoded by this filler since it was made.
    long long framesDecoded() const { return decoded_; }

private:
    void work();  // the thread: runs the jobs started, one after another
    // Decodes the job's frames into `frames`; false when it was cancelled or did not reach
    // them. `first` is then the first of them.
    bool decode(const Job& job, int& first, std::vector<AVFrame*>& frames);
    void dropFrames();

    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> cancelled_{false};  // the job under way is to stop
    bool quitting_ = false;
    long long generation_ = 0;  // of the job wanted now: counts starts and cancels
    bool pending_ = false;      // job_ waits for the thread
    Job job_;
    bool haveJob_ = false;  // a job was started and neither taken nor cancelled
    bool busy_ = false;     // and its frames are not decoded yet
    bool succeeded_ = false;
    int jobFirst_ = 0, end_ = 0;
    int first_ = 0;  // of the frames delivered
    std::vector<AVFrame*> frames_;
    std::atomic<long long> decoded_{0};
};

}  // namespace video
