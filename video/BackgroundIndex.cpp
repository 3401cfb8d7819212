#include "video/BackgroundIndex.h"

#include "video/InputFile.h"

namespace video {

BackgroundIndex::~BackgroundIndex() { cancel(); }

void BackgroundIndex::start(const std::string& path)
{
    cancel();
    thread_ = std::thread([this, path] {
        InputFile input;
        if (input.open(path))
            index_.build(input, &cancelled_);
        finished_ = true;
    });
}

void BackgroundIndex::cancel()
{
    cancelled_ = true;
    if (thread_.joinable())
        thread_.join();
    index_ = FrameIndex();
    cancelled_ = false;
    finished_ = false;
}

const FrameIndex& BackgroundIndex::wait()
{
    if (thread_.joinable())
        thread_.join();
    return index_;
}

}  // namespace video
