/*
 * Measures how far two pictures differ: psnr() checks that they are comparable, sums the squared
 * differences plane by plane, and turns the sums into mean squared errors and those into decibels.
 * The bit depth decides which summing loop runs, as the faster one keeps its partial sums in 32
 * bits.
 */
#include "metrics/Psnr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace metrics {
namespace {

// The sum of squared differences of two planes of the same size. Acc holds the sum of
// kRun squared differences: 32 bits are enough up to 12-bit samples, and vectorise best.
template <typename Acc>
double squaredErrorGeneric(const video::Plane& a, const video::Plane& b) {
    constexpr int kRun = 256;
    uint64_t total = 0;
    for (int y = 0; y < a.height; ++y) {
        const uint16_t* rowA = a.row(y);
        const uint16_t* rowB = b.row(y);
        for (int start = 0; start < a.width; start += kRun) {
            const int end = std::min(a.width, start + kRun);
            Acc sum = 0;  // a plain loop over a run of samples, which the compiler vectorises
            for (int x = start; x < end; ++x) {
                const int32_t d = static_cast<int32_t>(rowA[x]) - rowB[x];
                // A negative d wraps in an unsigned Acc, yet its square comes out right: -3 gives
                // 9. Squared as int32_t, a difference of 65535 would overflow.
                sum += static_cast<Acc>(static_cast<Acc>(d) * static_cast<Acc>(d));
            }
            total += sum;
        }
    }
    return static_cast<double>(total);
}

}  // namespace

double squaredErrorOfAnyDepth(const video::Plane& a, const video::Plane& b) {
    return squaredErrorGeneric<uint64_t>(a, b);
}

double squaredError(const video::Plane& a, const video::Plane& b, sums::Path path) {
    uint64_t total = 0;
    for (int y = 0; y < a.height; ++y)
        total += sums::squaredDifferences(a.row(y), b.row(y), a.width, path);
    return static_cast<double>(total);
}

bool comparable(const video::Planes& a, const video::Planes& b) {
    if (a.empty() || a.format != b.format || a.bitDepth != b.bitDepth ||
        a.planes.size() != b.planes.size())
        return false;
    for (std::size_t c = 0; c < a.planes.size(); ++c)
        if (a.planes[c].width != b.planes[c].width || a.planes[c].height != b.planes[c].height)
            return false;
    return true;
}

double psnrOf(double mse, int maxValue) {
    if (mse <= 0) return std::numeric_limits<double>::infinity();
    // The cast comes first so that 65535 · 65535 is not multiplied as int. A maxValue of 255 and
    // an mse of 1 give about 48.13 dB.
    return 10 * std::log10(static_cast<double>(maxValue) * maxValue / mse);
}

PsnrResult psnr(const video::Planes& a, const video::Planes& b) {
    PsnrResult result;
    if (!comparable(a, b)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan, nan, 0};
    }
    double samples = 0;
    for (const video::Plane& plane : a.planes) samples += double(plane.width) * plane.height;
    for (std::size_t c = 0; c < a.planes.size(); ++c) {
        const video::Plane& plane = a.planes[c];
        const double size = double(plane.width) * plane.height;
        // At 12 bits a run of 256 squared differences is at most 256 · 4095² = 4292870400, just
        // under 2³².
        const double sse = a.bitDepth <= 12 ? squaredError(plane, b.planes[c], sums::fastest())
                                            : squaredErrorOfAnyDepth(plane, b.planes[c]);
        const double mse = sse / size;
        if (c == 0) result.mseY = mse;
        // Adds up to all squared errors over all samples: planes of 4, 1 and 1 samples with errors
        // 3, 0 and 0 give 3 · 4 / 6 = 2.
        result.mse += mse * size / samples;
    }
    result.peak = a.maxValue();
    result.psnrY = psnrOf(result.mseY, a.maxValue());
    result.psnr = psnrOf(result.mse, a.maxValue());
    return result;
}

}  // namespace metrics
