#pragma once
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "align/Offset.h"

namespace framepair {

/// The search for video 2's offset ("o"), run on a helper thread so the window
/// never waits for it; the frame loop asks for the result each update.
class AlignTask {
public:
    AlignTask() = default;
    ~AlignTask();
    AlignTask(const AlignTask&) = delete;
    AlignTask& operator=(const AlignTask&) = delete;

    /// Starts the search between the two files; false when one is running already.
    bool start(const std::string& path1, const std::string& path2);
    /// A search has started and its result has not been taken yet.
    bool running() const { return thread_.joinable(); }
    /// The result, once, when the search has finished.
    std::optional<align::OffsetResult> takeResult();
    /// Stops a search under way and waits for its thread.
    void stop();

private:
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    align::OffsetResult result_;  // written by the thread before finished_
};

}  // namespace framepair
