#include "app/measuring/AlignTask.h"

namespace framepair {

AlignTask::~AlignTask() { stop(); }

bool AlignTask::start(const std::string& path1, const std::string& path2) {
    if (running()) return false;
    cancel_ = false;
    finished_ = false;
    thread_ = std::thread([this, path1, path2] {
        result_ = align::findOffset(path1, path2, cancel_);
        finished_ = true;
    });
    return true;
}

std::optional<align::OffsetResult> AlignTask::takeResult() {
    if (!running() || !finished_) return std::nullopt;
    thread_.join();
    return result_;
}

void AlignTask::stop() {
    if (!running()) return;
    cancel_ = true;
    thread_.join();
}

}  // namespace framepair
