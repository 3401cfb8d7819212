#pragma once

#include "video/BackgroundIndex.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>

namespace video {

class Decoder;

// A video file seen as a sequence of frames numbered from 0 in presentation order.
// A seek lands exactly on the frame asked for: every frame's timestamp is indexed, a
// seek starts decoding at a keyframe before the target and decodes forward until the
// decoded frame carries the target's own timestamp.
// Opening decodes the first frame at once and indexes the file on a thread of its own;
// the first call that needs the index (a seek other than to the first frame, or the
// frame count of a file whose container does not give it) waits for it.
class VideoSource {
public:
    VideoSource();
    ~VideoSource();
    VideoSource(const VideoSource&) = delete;
    VideoSource& operator=(const VideoSource&) = delete;

    bool open(const std::string& path);  // false when the file is not a decodable video (no message printed: the caller prints)
    bool isOpened() const;
    int width() const;                   // of the frames read() delivers (0 when not opened)
    int height() const;
    int frameCount() const;              // the true number of frames the file presents (0 when not opened)
    bool seek(int frameIndex);           // afterwards read() delivers frame frameIndex (presentation order, from 0); false when frameIndex is outside 0..frameCount()-1 or cannot be reached
    bool read(cv::Mat& bgr);             // the next frame, CV_8UC3 BGR, continuous; false and an empty mat past the end or on a decode error
    bool grab();                         // decode the next frame without converting it (frames skipped at high speed)
    bool retrieve(cv::Mat& bgr);         // convert the frame of the last grab()
    int nextFrameIndex() const;          // index of the frame the next read()/grab() delivers
    void release();

private:
    const FrameIndex& index() const { return indexing_.wait(); }
    void settlePosition();
    bool seekFrom(int64_t seekTimestamp, int64_t keyTimestamp, int frameIndex);
    bool decodeForwardTo(int frameIndex);
    bool rewind();

    std::string path_;
    std::unique_ptr<Decoder> decoder_;
    mutable BackgroundIndex indexing_;
    bool opened_ = false;
    int width_ = 0;
    int height_ = 0;
    int containerFrameCount_ = -1;  // the container's own count while the index is being built
    // The frame the decoder holds (-1 before the first); when `held_` is set, the next
    // grab() delivers it without decoding (open and seek decode their frame to verify it).
    int current_ = -1;
    bool held_ = false;
    bool grabbed_ = false;         // retrieve() has a frame to convert
    bool lost_ = false;            // a seek failed: nothing is delivered until the next good seek
    // current_ has been checked against the index: until then it counts the frames decoded
    // from the start of the file.
    bool positionSettled_ = false;
};

}  // namespace video
