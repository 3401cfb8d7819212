#pragma once

#include "video/FrameIndex.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace video {

// Builds the frame index of a file on a thread of its own, so that opening a long file
// shows its first frame without waiting for a read through the whole file.
class BackgroundIndex {
public:
    BackgroundIndex() = default;
    ~BackgroundIndex();
    BackgroundIndex(const BackgroundIndex&) = delete;
    BackgroundIndex& operator=(const BackgroundIndex&) = delete;

    void start(const std::string& path);
    // Stops the reading and forgets the index.
    void cancel();
    bool ready() const { return finished_; }
    // Waits for the index; it is empty when the file could not be indexed. Several
    // threads may wait at once.
    const FrameIndex& wait();
    // The index once it is built, without waiting (nullptr before): unlike wait(), safe
    // to call from several threads at once.
    const FrameIndex* finished() const { return finished_ ? &index_ : nullptr; }

private:
    std::thread thread_;
    std::mutex joining_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    FrameIndex index_;  // written only by the thread until finished_ is set
};

}  // namespace video
