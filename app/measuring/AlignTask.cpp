#include "app/measuring/AlignTask.h"

#include "align/MapVideos.h"

namespace framepair {

namespace {

// The share of the work the offset search takes: it reads the first 40 s of each file,
// the map all of them.
constexpr double kOffsetShare = 0.1;

}  // namespace

AlignTask::~AlignTask() { stop(); }

bool AlignTask::start(const std::string& path1, const std::string& path2) {
    if (running()) return false;
    cancel_ = false;
    finished_ = false;
    progress_ = 0;
    thread_ = std::thread([this, path1, path2] {
        result_.offset = align::findOffset(
            path1, path2, cancel_, [this](double share) { progress_ = kOffsetShare * share; });
        result_.map = align::mapVideos(path1, path2, cancel_, [this](double share) {
            progress_ = kOffsetShare + (1 - kOffsetShare) * share;
        });
        finished_ = true;
    });
    return true;
}

std::optional<AlignTask::Result> AlignTask::takeResult() {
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
