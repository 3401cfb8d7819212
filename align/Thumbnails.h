#pragma once
#include <atomic>
#include <functional>
#include <string>

#include <opencv2/core.hpp>

namespace align {

/// Small grey pictures of the first frames of a video, one row of `rows` per frame,
/// each with its mean removed and scaled to unit spread, so that two encodes of one
/// recording at different sizes, bit rates or brightness give nearly the same rows.
struct Thumbnails {
    cv::Mat rows;          ///< CV_32F, one row of kWidth * kHeight values per frame
    double frameRate = 0;  ///< of the file (0 when it does not say)
    cv::Size pictureSize;  ///< of the file's own frames
    std::string error;     ///< why the file could not be read; empty when it was

    static constexpr int kWidth = 64;
    static constexpr int kHeight = 36;
    int frames() const { return rows.rows; }
};

/// Called now and then with the share (0 to 1) of the frames read so far.
using Progress = std::function<void(double)>;

/// Reads the first frames of `path` (the first `seconds` of it, all of a shorter file)
/// into thumbnails. Stops early, with what it has, when `cancel` becomes true.
Thumbnails readThumbnails(const std::string& path, double seconds, const std::atomic<bool>& cancel,
                          const Progress& progress = {});

/// One thumbnail row from a BGR or BGRA picture of any size.
void thumbnailOf(const cv::Mat& picture, cv::Mat row);

}  // namespace align
