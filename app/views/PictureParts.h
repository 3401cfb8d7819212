#pragma once
#include <opencv2/core/mat.hpp>

#include "app/views/Zoom.h"

namespace framepair {

// The pictures the views are made of, computed from the lanes' frames (any
// 8-bit layout of 1, 3 or 4 channels; the output keeps it).

/// The part `region` of `frame` resampled to `size`: averaged where it is shrunk,
/// smooth where it is enlarged, or (sharp) every source pixel a square of the
/// output pixels whose centres fall on it.
void regionPicture(const cv::Mat& frame, const PictureRegion& region, cv::Size size, bool sharp,
                   cv::Mat& out);

/// The source column (or row) under output pixel `i` of `outSize` showing the part
/// from `start` of `extent` (fractions) of a picture `sourceSize` pixels across.
int sourcePixelUnder(int i, int outSize, double start, double extent, int sourceSize);

/// `second` at `first`'s size (a copy when the sizes agree only if needed).
const cv::Mat& atSizeOf(const cv::Mat& first, const cv::Mat& second, cv::Mat& scratch);

/// `first` left of column `divider` and `second` (at `first`'s size) from it on.
void wipePicture(const cv::Mat& first, const cv::Mat& second, int divider, cv::Mat& out);

/// The absolute difference of the two pictures per channel (`second` at
/// `first`'s size) times `gain`, at most 255: black where they agree.
void differencePicture(const cv::Mat& first, const cv::Mat& second, int gain, cv::Mat& out);

}  // namespace framepair
