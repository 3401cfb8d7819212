#include "align/Thumbnails.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "video/Decoder.h"
#include "video/VideoSource.h"

namespace align {

namespace {

constexpr double kAssumedFrameRate = 30;  // for files that do not state theirs

double frameRateOf(const std::string& path) {
    video::Decoder decoder;
    decoder.setThreads(1);
    return decoder.open(path) ? decoder.frameRate() : 0;
}

}  // namespace

void thumbnailOf(const cv::Mat& picture, cv::Mat row) {
    cv::Mat grey;
    cv::cvtColor(picture, grey, picture.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    cv::Mat small;
    // The converter already shrank the picture by averaging; this only evens out sizes.
    cv::resize(grey, small, cv::Size(Thumbnails::kWidth, Thumbnails::kHeight), 0, 0,
               cv::INTER_AREA);
    cv::Mat values;
    small.reshape(1, 1).convertTo(values, CV_32F);
    cv::Scalar mean, spread;
    cv::meanStdDev(values, mean, spread);
    values -= mean[0];
    // A flat picture (a fade to black) stays all zeros rather than amplified noise.
    if (spread[0] > 1.0) values /= spread[0];
    values.copyTo(row);
}

Thumbnails readThumbnails(const std::string& path, double seconds, const std::atomic<bool>& cancel,
                          const Progress& progress) {
    Thumbnails out;
    video::VideoSource source;
    if (!source.open(path)) {
        out.error = source.openError();
        return out;
    }
    out.pictureSize = cv::Size(source.width(), source.height());
    out.frameRate = frameRateOf(path);
    const double rate = out.frameRate > 0 ? out.frameRate : kAssumedFrameRate;
    // The converter shrinks each frame straight to this size, by averaging: the cheapest
    // way to a small picture that does not alias fine detail.
    source.setLargestPictureSize(Thumbnails::kWidth * 2, Thumbnails::kHeight * 2);
    const int wanted = std::max(1, static_cast<int>(std::lround(seconds * rate)));

    out.rows.create(wanted, Thumbnails::kWidth * Thumbnails::kHeight, CV_32F);
    cv::Mat picture;
    int frames = 0;
    while (frames < wanted && !cancel) {
        const int next = source.nextFrameIndex();
        if (source.read(picture)) {
            thumbnailOf(picture, out.rows.row(frames));
        } else if (source.nextFrameIndex() > next && next < source.frameCount()) {
            out.rows.row(frames).setTo(0);  // a broken frame keeps its place, matching nothing
        } else {
            break;  // the end of the file
        }
        ++frames;
        if (progress && frames % 30 == 0) progress(static_cast<double>(frames) / wanted);
    }
    out.rows = out.rows.rowRange(0, frames).clone();
    if (frames == 0 && !cancel) out.error = "no frame can be decoded";
    return out;
}

}  // namespace align
