#include "video/BackgroundIndex.h"

#include "video/InputFile.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace video {

BackgroundIndex::~BackgroundIndex() { cancel(); }

void BackgroundIndex::start(const std::string& path) {
    cancel();
    thread_ = std::thread([this, path] {
        // Indexing gives way to decoding: the first frames, and the frames played while a
        // long file is still being indexed, come first. (On Linux a thread has a nice
        // value of its own; raising it needs no permission.)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
        InputFile input;
        if (input.open(path)) index_.build(input, &cancelled_);
        finished_ = true;
    });
}

void BackgroundIndex::cancel() {
    cancelled_ = true;
    if (thread_.joinable()) thread_.join();
    index_ = FrameIndex();
    cancelled_ = false;
    finished_ = false;
}

const FrameIndex& BackgroundIndex::wait() {
    // A player's frame loop and its reading thread may both wait for the index.
    std::lock_guard<std::mutex> lock(joining_);
    if (thread_.joinable()) thread_.join();
    return index_;
}

}  // namespace video
