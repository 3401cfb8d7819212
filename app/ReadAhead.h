#pragma once
#include <future>

#include <opencv2/core/mat.hpp>

#include "video/VideoSource.h"

namespace framepair {

/// Reads `count` frames from the source's position and converts the last one
/// into `picture` (frames before it are decoded, never converted: they are
/// skipped at speeds above one frame per update). False when the last frame
/// cannot be read.
bool readFrames(video::VideoSource& source, int count, cv::Mat& picture);

/// The frames one update of main play will show, read on a helper thread
/// while the window draws the update before, so decoding and drawing overlap.
///
/// A read is started with the frame the source stands at and the number of
/// frames to read; the update that follows takes it only when it would have
/// read exactly those frames itself. Frames read ahead and not taken are put
/// back: the source is sought back to where the read started, so every other
/// use of the source finds it where the shown frame left it.
class ReadAhead {
public:
    ReadAhead() = default;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead() { forget(); }

    /// Starts reading `count` frames from `source`, whose next frame is `firstFrame`.
    void start(video::VideoSource& source, int firstFrame, int count);
    /// Whether frames read ahead from `firstFrame`, `count` of them, are held
    /// (waiting for the read first).
    bool holds(int firstFrame, int count);
    /// Hands over the held read: whether its last frame was read, and its picture.
    bool take(cv::Mat& picture);
    /// Puts frames read ahead and not taken back into the source.
    void putBack();
    /// Drops frames read ahead without moving the source (it is about to be sought).
    void forget();
    /// Waits for the read under way, if any: afterwards the source may be used.
    void finish();

private:
    video::VideoSource* source_ = nullptr;  ///< set while a read is held
    std::future<bool> reading_;
    cv::Mat picture_;
    bool read_ = false;
    int firstFrame_ = 0;
    int count_ = 0;
};

}  // namespace framepair
