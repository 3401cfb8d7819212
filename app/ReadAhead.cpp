#include "app/ReadAhead.h"

#include <utility>

namespace framepair {

bool readFrames(video::VideoSource& source, int count, cv::Mat& picture) {
    for (int i = 0; i < count - 1; ++i) source.grab();
    return source.read(picture) && !picture.empty();
}

void ReadAhead::start(video::VideoSource& source, int firstFrame, int count) {
    putBack();
    source_ = &source;
    firstFrame_ = firstFrame;
    count_ = count;
    reading_ =
        std::async(std::launch::async, [this] { return readFrames(*source_, count_, picture_); });
}

void ReadAhead::finish() {
    if (reading_.valid()) read_ = reading_.get();
}

bool ReadAhead::holds(int firstFrame, int count) {
    finish();
    return source_ && firstFrame_ == firstFrame && count_ == count;
}

bool ReadAhead::take(cv::Mat& picture) {
    finish();
    std::swap(picture, picture_);
    source_ = nullptr;
    return read_;
}

void ReadAhead::putBack() {
    finish();
    if (!source_) return;
    // The frames read ahead are the last ones decoded: the source keeps them,
    // so going back to the first of them costs no decoding.
    source_->seek(firstFrame_);
    source_ = nullptr;
}

void ReadAhead::forget() {
    finish();
    source_ = nullptr;
}

}  // namespace framepair
