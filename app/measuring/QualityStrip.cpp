/*
 * Fills a list of values, one per timeline position, from a single helper thread. restart()
 * replaces the list and wakes the helper, which takes the first position still marked notYet,
 * measures it with the mutex released and stores the result. The generation number ties each
 * result to the list it was taken from, so one that arrives after restart() or stop() is dropped.
 */
#include "app/measuring/QualityStrip.h"

#include "app/measuring/LowPriority.h"
#include "metrics/FramePairs.h"
#include "metrics/Psnr.h"

namespace framepair {

QualityStrip::QualityStrip(std::string path1, std::string path2)
    : helper_(&QualityStrip::run, this, std::move(path1), std::move(path2)) {}

QualityStrip::~QualityStrip() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    helper_.join();
}

void QualityStrip::restart(std::vector<Pair> pairs) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pairs_ = std::move(pairs);
        values_.assign(pairs_.size(), Value{});
        // Positions lacking a frame are settled here, so the helper never asks for frame -1: with
        // pairs (0,-1), (0,0) it starts at position 1.
        for (std::size_t p = 0; p < pairs_.size(); ++p)
            if (pairs_[p].first < 0 || pairs_[p].second < 0)
                values_[p].state = Value::State::noPair;
        next_ = 0;
        ++generation_;
    }
    changed_.notify_all();
}

void QualityStrip::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing is left from here on, so the helper sleeps until the next restart(). The new
    // generation also drops the pair under way, whose position stays notYet.
    next_ = pairs_.size();
    ++generation_;
}

void QualityStrip::setPaused(bool paused) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (paused == paused_) return;
        paused_ = paused;
    }
    changed_.notify_all();
}

std::vector<QualityStrip::Value> QualityStrip::values() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_;
}

std::vector<QualityStrip::Pair> QualityStrip::pairs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pairs_;
}

bool QualityStrip::running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Still true while paused, and while the last pair is being measured, since its position is
    // notYet until the value is stored.
    return !failed_ && nextToMeasure() < pairs_.size();
}

std::string QualityStrip::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

std::size_t QualityStrip::nextToMeasure() const {
    // Called with mutex_ held. Starting at next_ avoids scanning the settled positions again.
    std::size_t p = next_;
    while (p < values_.size() && values_[p].state != Value::State::notYet) ++p;
    return p;
}

void QualityStrip::run(std::string path1, std::string path2) {
    lowerThisThreadsPriority();  // before the files open and their threads start
    metrics::FramePairs files;
    if (!files.open(path1, path2)) {
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = files.error();
        // The helper ends here for good: a later restart() fills the list, but running() stays
        // false.
        failed_ = true;
        return;
    }
    video::Planes planes1, planes2;
    unsigned int generation = 0;
    Pair last{-1, -1};  // the pair measured last in this generation, and its value
    Value lastValue;
    for (;;) {
        std::size_t position = 0;
        Pair pair;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(
                lock, [&] { return stopping_ || (!paused_ && nextToMeasure() < pairs_.size()); });
            if (stopping_) return;
            // next_ stays on this position rather than after it, so it still counts as work left.
            position = next_ = nextToMeasure();
            pair = pairs_[position];
            // A value is reused only within one generation; after a restart even the same pair is
            // read again.
            if (generation != generation_) last = {-1, -1};
            generation = generation_;
        }
        Value value = lastValue;
        // A frame shown at several positions (time-locked play) is measured once.
        if (pair != last) {
            switch (files.readPair(pair.first, pair.second, planes1, planes2)) {
                case metrics::FramePairs::Read::pair:
                    value.state = Value::State::measured;
                    value.measured = metrics::psnr(planes1, planes2);
                    value.psnr = static_cast<float>(value.measured.psnr);
                    break;
                case metrics::FramePairs::Read::unreadable:
                    value.state = Value::State::unreadable;
                    break;
                // The loop goes on after an end: each later position is still tried and gets its
                // own state.
                case metrics::FramePairs::Read::end: value.state = Value::State::noPair; break;
            }
            last = pair;
            lastValue = value;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // This check also keeps the index in range: position 90 of an old list may not exist in a
        // new one of 50.
        if (generation == generation_) values_[position] = value;
    }
}

}  // namespace framepair
