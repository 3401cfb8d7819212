#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "metrics/Psnr.h"

namespace framepair {

/// The PSNR of every pair of frames along the main timeline, measured in order on a
/// helper thread with decoders of its own, at the lowest priority, so that neither the
/// window nor playback waits for it. The player says which pair each position of the
/// timeline shows; the window reads what has been measured so far.
class QualityStrip {
public:
    /// What is known of one position.
    struct Value {
        enum class State : unsigned char {
            notYet,      // not measured yet
            noPair,      // a video has no frame there
            unreadable,  // a frame of the pair cannot be read
            measured
        };
        State state = State::notYet;
        float psnr = 0;                ///< in dB, +infinity for equal pictures (when measured)
        metrics::PsnrResult measured;  ///< all of it (when measured), for reports
    };
    /// Video 1's frame and video 2's frame; -1 for a video that has no frame there.
    using Pair = std::pair<int, int>;

    QualityStrip(std::string path1, std::string path2);
    ~QualityStrip();
    QualityStrip(const QualityStrip&) = delete;
    QualityStrip& operator=(const QualityStrip&) = delete;

    /// Forgets every value and measures anew from the left: position p shows pairs[p].
    void restart(std::vector<Pair> pairs);
    /// Ends the measuring after the pair under way; the values measured stay.
    void stop();
    /// Paused, the helper measures nothing after the pair under way until resumed.
    void setPaused(bool paused);
    /// What is known of every position, as far as it has been measured.
    std::vector<Value> values() const;
    /// The pair each position shows, as last restarted.
    std::vector<Pair> pairs() const;
    /// Pairs are left to measure (false once complete, stopped or failed).
    bool running() const;
    /// Why the files cannot be measured ("" while they can).
    std::string error() const;

private:
    void run(std::string path1, std::string path2);
    /// The next position to measure, from next_ on (pairs_.size() when none is left).
    std::size_t nextToMeasure() const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Pair> pairs_;
    std::vector<Value> values_;
    std::size_t next_ = 0;         ///< positions before it are measured or have no pair
    unsigned int generation_ = 0;  ///< counts the restarts: a pair of an older one is dropped
    std::string error_;
    bool failed_ = false;
    bool paused_ = false;
    bool stopping_ = false;
    std::thread helper_;
};

}  // namespace framepair
