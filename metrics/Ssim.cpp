#include "metrics/Ssim.h"

#include "metrics/Psnr.h"
#include "metrics/SampleSums.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace metrics {
namespace {

// The sums over a block of samples that SSIM needs: of a, of b, of a² + b² and of a·b.
struct Sums {
    double a = 0, b = 0, squares = 0, products = 0;
};

// SSIM of one window of n samples from its sums (the means, variances and covariance
// scaled by n and n (n - 1), so everything stays in sums). The luminance constant is
// scaled by n where n² would be exact: the choice of the widely used fast SSIM, kept so
// that the numbers match the ones other tools print (it only shows in very dark pictures).
double windowSsim(const Sums& s, double n, double maxValue) {
    const double c1 = 0.01 * 0.01 * maxValue * maxValue * n;
    const double c2 = 0.03 * 0.03 * maxValue * maxValue * n * (n - 1);
    const double variances = s.squares * n - s.a * s.a - s.b * s.b;
    const double covariance = s.products * n - s.a * s.b;
    return (2 * s.a * s.b + c1) * (2 * covariance + c2) /
           ((s.a * s.a + s.b * s.b + c1) * (variances + c2));
}

// The sums of every 4 x 4 block of one row of blocks (rows y .. y + 3). Acc holds the
// sums of 16 squared samples: 32 bits up to 12-bit samples, 64 beyond.
template <typename Acc>
class BlockRow {
public:
    explicit BlockRow(int width) : columns_(width / 4 * 4), blocks_(width / 4) {
        for (auto* v : {&a_, &b_, &squares_, &products_}) v->resize(columns_);
    }

    void sum(const video::Plane& a, const video::Plane& b, int y, std::vector<Sums>& out) {
        const uint16_t* a0 = a.row(y);
        const uint16_t *a1 = a.row(y + 1), *a2 = a.row(y + 2), *a3 = a.row(y + 3);
        const uint16_t* b0 = b.row(y);
        const uint16_t *b1 = b.row(y + 1), *b2 = b.row(y + 2), *b3 = b.row(y + 3);
        // Column sums over the four rows in one plain loop, which the compiler vectorises.
        for (int x = 0; x < columns_; ++x) {
            const Acc p0 = a0[x], p1 = a1[x], p2 = a2[x], p3 = a3[x];
            const Acc q0 = b0[x], q1 = b1[x], q2 = b2[x], q3 = b3[x];
            a_[x] = p0 + p1 + p2 + p3;
            b_[x] = q0 + q1 + q2 + q3;
            squares_[x] =
                p0 * p0 + p1 * p1 + p2 * p2 + p3 * p3 + q0 * q0 + q1 * q1 + q2 * q2 + q3 * q3;
            products_[x] = p0 * q0 + p1 * q1 + p2 * q2 + p3 * q3;
        }
        out.resize(blocks_);
        for (int bx = 0; bx < blocks_; ++bx) {
            Sums s;
            for (int x = 4 * bx; x < 4 * bx + 4; ++x) {
                s.a += a_[x];
                s.b += b_[x];
                s.squares += squares_[x];
                s.products += products_[x];
            }
            out[bx] = s;
        }
    }

private:
    int columns_;
    int blocks_;
    std::vector<Acc> a_, b_, squares_, products_;
};

Sums add(const Sums& p, const Sums& q, const Sums& r, const Sums& s) {
    return {p.a + q.a + r.a + s.a, p.b + q.b + r.b + s.b,
            p.squares + q.squares + r.squares + s.squares,
            p.products + q.products + r.products + s.products};
}

// A plane too small for one 8 x 8 window is measured as one window over all of it.
double wholePlaneSsim(const video::Plane& a, const video::Plane& b, int maxValue) {
    Sums s;
    for (std::size_t i = 0; i < a.samples.size(); ++i) {
        const double va = a.samples[i], vb = b.samples[i];
        s.a += va;
        s.b += vb;
        s.squares += va * va + vb * vb;
        s.products += va * vb;
    }
    const double n = static_cast<double>(a.samples.size());
    return n > 1 ? windowSsim(s, n, maxValue) : (a.samples == b.samples ? 1.0 : 0.0);
}

template <typename Acc>
double planeSsimGeneric(const video::Plane& a, const video::Plane& b, int maxValue) {
    const int blocksWide = a.width / 4, blocksHigh = a.height / 4;
    if (blocksWide < 2 || blocksHigh < 2) return wholePlaneSsim(a, b, maxValue);
    // Each window covers 2 x 2 blocks; windows overlap by one block both ways.
    BlockRow<Acc> rows(a.width);
    std::vector<Sums> above, below;
    rows.sum(a, b, 0, above);
    double total = 0;
    for (int by = 1; by < blocksHigh; ++by) {
        rows.sum(a, b, 4 * by, below);
        for (int bx = 0; bx + 1 < blocksWide; ++bx)
            total +=
                windowSsim(add(above[bx], above[bx + 1], below[bx], below[bx + 1]), 64, maxValue);
        std::swap(above, below);
    }
    return total / (double(blocksWide - 1) * (blocksHigh - 1));
}

}  // namespace

double planeSsimOfAnyDepth(const video::Plane& a, const video::Plane& b, int maxValue) {
    return maxValue < (1 << 13) ? planeSsimGeneric<uint32_t>(a, b, maxValue)
                                : planeSsimGeneric<uint64_t>(a, b, maxValue);
}

double planeSsim(const video::Plane& a, const video::Plane& b, int maxValue, sums::Path path) {
    const int blocksWide = a.width / 4, blocksHigh = a.height / 4;
    if (blocksWide < 2 || blocksHigh < 2) return wholePlaneSsim(a, b, maxValue);
    // Two rows of block sums (above and below) and the SSIMs of the windows between them.
    std::vector<int32_t> storage(8 * static_cast<std::size_t>(blocksWide));
    auto sumsAt = [&](int row) {
        int32_t* start = storage.data() + 4 * static_cast<std::size_t>(row) * blocksWide;
        return sums::BlockSums{start, start + blocksWide, start + 2 * blocksWide,
                               start + 3 * blocksWide};
    };
    sums::BlockSums above = sumsAt(0), below = sumsAt(1);
    auto sumBlocks = [&](int by, const sums::BlockSums& out) {
        const int y = 4 * by;
        const uint16_t* rowsA[4] = {a.row(y), a.row(y + 1), a.row(y + 2), a.row(y + 3)};
        const uint16_t* rowsB[4] = {b.row(y), b.row(y + 1), b.row(y + 2), b.row(y + 3)};
        sums::blockSums(rowsA, rowsB, blocksWide, out, path);
    };
    std::vector<double> windows(blocksWide - 1);
    sumBlocks(0, above);
    double total = 0;
    for (int by = 1; by < blocksHigh; ++by) {
        sumBlocks(by, below);
        sums::windowSsims(above, below, blocksWide - 1, maxValue, windows.data(), path);
        for (const double value : windows) total += value;  // in order, as the plain loop adds
        std::swap(above, below);
    }
    return total / (double(blocksWide - 1) * (blocksHigh - 1));
}

SsimResult ssim(const video::Planes& a, const video::Planes& b) {
    if (!comparable(a, b)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    double samples = 0;
    for (const video::Plane& plane : a.planes) samples += double(plane.width) * plane.height;
    SsimResult result;
    for (std::size_t c = 0; c < a.planes.size(); ++c) {
        const video::Plane& plane = a.planes[c];
        const double value = a.bitDepth <= 12
                                 ? planeSsim(plane, b.planes[c], a.maxValue(), sums::fastest())
                                 : planeSsimOfAnyDepth(plane, b.planes[c], a.maxValue());
        if (c == 0) result.y = value;
        result.all += value * (double(plane.width) * plane.height) / samples;
    }
    return result;
}

}  // namespace metrics
