/*
 * Two pictures become one decibel figure by way of their grey planes and the mean squared
 * difference between them.
 */
#include "align/LumaPsnr.h"

#include <cmath>
#include <limits>

#include <opencv2/imgproc.hpp>

namespace align {

cv::Mat lumaOf(const cv::Mat& picture) {
    cv::Mat luma;
    cv::cvtColor(picture, luma, picture.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return luma;
}

double lumaMeanSquaredError(const cv::Mat& luma1, const cv::Mat& luma2) {
    // total() counts pixels, not channels, so this is a mean only for single-channel planes.
    return cv::norm(luma1, luma2, cv::NORM_L2SQR) / static_cast<double>(luma1.total());
}

double lumaPsnr(double meanSquaredError) {
    if (meanSquaredError <= 0) return std::numeric_limits<double>::infinity();
    // An error of 65.025 gives a ratio of 1000, so 30 dB.
    return 10 * std::log10(255.0 * 255.0 / meanSquaredError);
}

}  // namespace align
