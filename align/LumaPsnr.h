#pragma once
#include <opencv2/core.hpp>

namespace align {

// A small private luma PSNR for the offset line (the player's full metrics live
// elsewhere): luma from BGR with the BT.601 weights, then PSNR over 8-bit values.

/// The luma plane (CV_8U) of a BGR or BGRA picture.
cv::Mat lumaOf(const cv::Mat& picture);

/// The mean squared difference of two luma planes of the same size.
double lumaMeanSquaredError(const cv::Mat& luma1, const cv::Mat& luma2);

/// The PSNR in dB of a mean squared error of 8-bit values; infinity for 0.
double lumaPsnr(double meanSquaredError);

}  // namespace align
