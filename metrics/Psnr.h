#pragma once

#include "metrics/SampleSums.h"
#include "video/Planes.h"

namespace metrics {

// The peak signal-to-noise ratio of two pictures in dB: of the luma plane alone and of the
// whole picture (the planes' mean squared errors weighted by their number of samples).
// Equal pictures give +infinity.
struct PsnrResult {
    double mseY = 0;  // mean squared error of the luma samples
    double mse = 0;   // of all samples, each plane weighted by its size
    double psnrY = 0;
    double psnr = 0;
    int peak = 0;  // the largest sample value (255 for 8-bit pictures), which the ratio is of
};

// `a` and `b` must have the same format (convert one to the other's first); otherwise the
// result is NaN throughout.
PsnrResult psnr(const video::Planes& a, const video::Planes& b);

// 10 log10(max² / mse); +infinity for a zero error.
double psnrOf(double mse, int maxValue);

// Whether two pictures can be compared: same pixel format, size and bit depth.
bool comparable(const video::Planes& a, const video::Planes& b);

// The sum of the squared differences of two planes of the same size: the loop for samples
// of any depth, and the faster one for samples of at most 12 bits (which psnr() uses for
// those) by either path. The same sum, whichever.
double squaredErrorOfAnyDepth(const video::Plane& a, const video::Plane& b);
double squaredError(const video::Plane& a, const video::Plane& b, sums::Path path);

}  // namespace metrics
