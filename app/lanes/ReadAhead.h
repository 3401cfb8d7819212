#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <opencv2/core/mat.hpp>

#include "video/VideoSource.h"

namespace framepair {

/// The frames the next updates of main play will show, read on a thread of
/// their own so that decoding goes on while the window draws and waits.
///
/// Frames are read in runs of `count` (one update's frames, the last converted).
/// Reading on, the thread reads run after run while it is at most two runs
/// ahead of the one taken last: a video whose frames came quicker is not held
/// back by the other one, and no update stops and restarts its decoder. An
/// update takes a run only when it would have read exactly those frames itself.
/// Frames read ahead and not taken are put back: the source is sought back to
/// the first of them, so every other use of the source finds it where the shown
/// frame left it.
///
/// While a thread reads, the source belongs to it: anything else that uses the
/// source first calls finish(), putBack() or forget().
class ReadAhead {
public:
    ReadAhead() = default;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead() { forget(); }

    /// Runs read and not taken, at most: the source is read that many runs ahead.
    static constexpr int kRunsHeld = 2;

    /// Reads `count` frames from `source`, whose next frame is `firstFrame`, and
    /// with `readOn` the runs after them too. Nothing changes when the runs read
    /// or under way already go on from there that way.
    void start(video::VideoSource& source, int firstFrame, int count, bool readOn);
    /// Whether the next run is the one from `firstFrame`, `count` frames long
    /// (waiting for it to be read first).
    bool holds(int firstFrame, int count);
    /// Hands over the next run: whether its last frame was read, and its picture (and,
    /// given `decoded`, that frame as decoded while the source keeps decoded frames).
    bool take(cv::Mat& picture, video::FrameRef* decoded = nullptr);
    /// Puts frames read ahead and not taken back into the source.
    void putBack();
    /// Whether each run's last frame is held as decoded too (take()'s `decoded`).
    void keepDecodedFrames(bool keep) { keepDecoded_ = keep; }
    /// Drops frames read ahead without moving the source (it is about to be sought).
    void forget();
    /// Stops the reading (after the frame under way): afterwards the source may
    /// be used. Runs already read stay held.
    void finish();

private:
    struct Run {
        int firstFrame = 0;
        cv::Mat picture;
        video::FrameRef decoded;
        bool read = false;
    };
    void readRuns();  // the thread
    bool readRun(Run& run);
    int firstNotTaken() const;  ///< the first frame of the runs held, or of the next run

    video::VideoSource* source_ = nullptr;  ///< set while runs are held or read
    int count_ = 0;
    bool readOn_ = false;
    int nextFirst_ = 0;   ///< the first frame of the next run to read
    int sourceNext_ = 0;  ///< the frame the source delivers next (the thread's while it reads)
    cv::Mat spare_;       ///< a picture taken and replaced, read into again
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Run> runs_;  ///< read and not taken, oldest first
    std::atomic<bool> stopping_{false};
    std::atomic<bool> keepDecoded_{false};
    bool reading_ = false;  ///< the thread reads or may read another run
};

}  // namespace framepair
