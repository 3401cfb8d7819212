#include "app/lanes/ScopeTask.h"

#include <utility>

#include "app/measuring/LowPriority.h"

namespace framepair {

// A frame decoded again is the same frame: its index tells.
bool ScopeTask::Request::sameAs(const Request& other) const {
    return frame.empty() == other.frame.empty() && frameIndex == other.frameIndex &&
           kind == other.kind && crop == other.crop;
}

ScopeTask::~ScopeTask() { stop(); }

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
    // Play keeps its speed: the scope takes what the decoders leave of the machine.
    lowerThisThreadsPriority();
    // One thread per scope: each video has a helper of its own, so both are made at once.
    video::ScopeMaker maker(1);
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
        if (!maker.make(request.frame.get(), request.orientation, request.kind, request.crop,
                        made.bgr))
            made.error = maker.error();
        lock.lock();
        made_ = std::move(made);
        madeSerial_ = serial;
        changed_.notify_all();
    }
}

}  // namespace framepair
