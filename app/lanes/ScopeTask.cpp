#include "app/lanes/ScopeTask.h"

#include <utility>

#include <opencv2/imgproc.hpp>

namespace framepair {

// A frame decoded again is the same frame: its index tells.
bool ScopeTask::Request::sameAs(const Request& other) const {
    return frame.empty() == other.frame.empty() && frameIndex == other.frameIndex &&
           kind == other.kind && crop == other.crop && shownSize == other.shownSize;
}

ScopeTask::~ScopeTask() { stop(); }

video::FrameRef ScopeTask::decodeOwn(video::VideoSource& own, const Request& request) {
    // Only decoded frames are wanted from it: none is ever converted.
    if (!own.isOpened() && !own.open(request.path)) return {};
    if (!own.seek(request.frameIndex) || !own.grab()) return {};
    return own.decodedFrame();
}

void ScopeTask::request(Request request) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (wantedSerial_ > 0 && request.sameAs(wanted_)) return;
        wanted_ = std::move(request);
        ++wantedSerial_;
        if (!helper_.joinable()) {
            stopping_ = false;
            helper_ = std::thread(&ScopeTask::run, this);
        }
    }
    changed_.notify_all();
}

bool ScopeTask::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return madeSerial_ != wantedSerial_;
}

bool ScopeTask::waitUntilMade(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return madeSerial_ == wantedSerial_; });
}

bool ScopeTask::takeMade(Made& made) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (madeSerial_ == handedSerial_) return false;
    handedSerial_ = madeSerial_;
    made = std::move(made_);
    made_ = {};
    return true;
}

void ScopeTask::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (helper_.joinable()) helper_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    wanted_ = {};
    madeSerial_ = takenSerial_ = wantedSerial_;
}

void ScopeTask::run() {
    // Not at a lower priority: a step waits for its scopes, and on a busy machine a helper
    // of the lowest priority would wait for everything else. While anything plays the
    // player asks for a scope only now and then.
    // One thread per scope: each video has a helper of its own, so both are made at once.
    video::ScopeMaker maker(1);
    video::VideoSource own;  // opened when a frame comes without its decoded frame
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || takenSerial_ != wantedSerial_; });
        if (stopping_) return;
        const Request request = wanted_;  // another reference: the frame stays while it is made
        const std::uint64_t serial = takenSerial_ = wantedSerial_;
        lock.unlock();
        Made made;
        made.frameIndex = request.frameIndex;
        made.kind = request.kind;
        video::FrameRef frame = request.frame;
        if (frame.empty()) frame = decodeOwn(own, request);
        if (frame.empty())
            made.error = "frame " + std::to_string(request.frameIndex) + " cannot be read";
        else if (!maker.measure(frame.get(), request.orientation, request.kind, request.crop,
                                made.scope) ||
                 !maker.picture(made.scope.get(), request.shownSize, made.shown))
            made.error = maker.error();
        else  // four bytes a pixel, as the video frames: see Made::shown
            cv::cvtColor(made.shown, made.shown, cv::COLOR_BGR2BGRA);
        lock.lock();
        made_ = std::move(made);
        madeSerial_ = serial;
        changed_.notify_all();
    }
}

}  // namespace framepair
