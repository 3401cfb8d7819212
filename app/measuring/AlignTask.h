#pragma once
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "align/FrameMap.h"
#include "align/Offset.h"

namespace framepair {

/// The search for video 2's offset and frame map ("o"), run on a helper thread so the
/// window never waits for it; the frame loop asks for the result each update.
class AlignTask {
public:
    /// What the search found: the offset (as the search for it alone finds it) and the
    /// frame map of the whole files.
    struct Result {
        align::OffsetResult offset;
        align::FrameMap map;
    };

    AlignTask() = default;
    ~AlignTask();
    AlignTask(const AlignTask&) = delete;
    AlignTask& operator=(const AlignTask&) = delete;

    /// Starts the search between the two files; false when one is running already.
    bool start(const std::string& path1, const std::string& path2);
    /// A search has started and its result has not been taken yet.
    bool running() const { return thread_.joinable(); }
    /// The share (0 to 1) of the search done so far.
    double progress() const { return progress_; }
    /// The result, once, when the search has finished.
    std::optional<Result> takeResult();
    /// Stops a search under way and waits for its thread.
    void stop();

private:
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::atomic<double> progress_{0};
    Result result_;  // written by the thread before finished_
};

}  // namespace framepair
