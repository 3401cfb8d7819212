#pragma once

#include "metrics/SampleSums.h"
#include "video/Planes.h"

namespace metrics {

// The structural similarity of two pictures, 1 for equal ones: per plane, the mean SSIM of
// 8 x 8 windows placed every 4 samples (unweighted means, variances and covariance of each
// window); the whole picture's is the planes' weighted by their number of samples.
struct SsimResult {
    double y = 0;    // of the luma plane
    double all = 0;  // of the whole picture
};

// `a` and `b` must have the same format (see comparable()); otherwise the result is NaN.
SsimResult ssim(const video::Planes& a, const video::Planes& b);

// The SSIM of one plane, two ways that give the same value to the last bit: the loops for
// samples of any depth, and the faster ones for samples of at most 12 bits (which ssim()
// uses for those) by either path.
double planeSsimOfAnyDepth(const video::Plane& a, const video::Plane& b, int maxValue);
double planeSsim(const video::Plane& a, const video::Plane& b, int maxValue, sums::Path path);

}  // namespace metrics
