// The loops are written once, as plain loops the compiler vectorises, and built twice: for
// the x86-64 baseline (SSE2) and for AVX2, chosen at run time; the block sums, which the
// compiler vectorises poorly, have AVX2 code of their own. No fused multiply-add (the
// library is built with -ffp-contract=off): both builds round every step alike.
#include "metrics/SampleSums.h"

#include <algorithm>

#define FRAMEPAIR_INLINE inline __attribute__((always_inline))
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FRAMEPAIR_AVX2 __attribute__((target("avx2")))
#define FRAMEPAIR_HAS_AVX2 1
#else
#define FRAMEPAIR_HAS_AVX2 0
#endif

namespace metrics::sums {
namespace {

FRAMEPAIR_INLINE uint64_t squaredDifferencesOf(const uint16_t* a, const uint16_t* b, int count) {
    // Runs of 256 squared differences fit 32 bits up to 12-bit samples.
    constexpr int kRun = 256;
    uint64_t total = 0;
    for (int start = 0; start < count; start += kRun) {
        const int end = std::min(count, start + kRun);
        uint32_t sum = 0;
        for (int x = start; x < end; ++x) {
            // A 16-bit difference squared into 32 bits (12-bit samples differ by less than 2¹⁵).
            const int16_t d = static_cast<int16_t>(a[x] - b[x]);
            sum += static_cast<uint32_t>(d * d);
        }
        total += sum;
    }
    return total;
}

// Column sums over the four rows first (one plain loop over the row), then the blocks'
// sums of four columns each.
constexpr int kColumnsAtOnce = 256;

FRAMEPAIR_INLINE void blockSumsOf(const uint16_t* const rowsA[4], const uint16_t* const rowsB[4],
                                  int blocks, const BlockSums& out) {
    int32_t a[kColumnsAtOnce], b[kColumnsAtOnce], squares[kColumnsAtOnce], products[kColumnsAtOnce];
    for (int first = 0; first < blocks; first += kColumnsAtOnce / 4) {
        const int count = std::min(blocks - first, kColumnsAtOnce / 4);
        const int from = 4 * first, columns = 4 * count;
        const uint16_t *a0 = rowsA[0] + from, *a1 = rowsA[1] + from, *a2 = rowsA[2] + from,
                       *a3 = rowsA[3] + from;
        const uint16_t *b0 = rowsB[0] + from, *b1 = rowsB[1] + from, *b2 = rowsB[2] + from,
                       *b3 = rowsB[3] + from;
        for (int x = 0; x < columns; ++x) {
            // 16-bit samples multiplied into 32-bit products: what the vector units do
            // fastest (12-bit samples are within a signed 16-bit value).
            const int16_t p0 = a0[x], p1 = a1[x], p2 = a2[x], p3 = a3[x];
            const int16_t q0 = b0[x], q1 = b1[x], q2 = b2[x], q3 = b3[x];
            a[x] = p0 + p1 + p2 + p3;
            b[x] = q0 + q1 + q2 + q3;
            squares[x] =
                p0 * p0 + p1 * p1 + p2 * p2 + p3 * p3 + q0 * q0 + q1 * q1 + q2 * q2 + q3 * q3;
            products[x] = p0 * q0 + p1 * q1 + p2 * q2 + p3 * q3;
        }
        for (int i = 0; i < count; ++i) {
            const int x = 4 * i;
            out.a[first + i] = a[x] + a[x + 1] + a[x + 2] + a[x + 3];
            out.b[first + i] = b[x] + b[x + 1] + b[x + 2] + b[x + 3];
            out.squares[first + i] = squares[x] + squares[x + 1] + squares[x + 2] + squares[x + 3];
            out.products[first + i] =
                products[x] + products[x + 1] + products[x + 2] + products[x + 3];
        }
    }
}

// SSIM of a window of 64 samples from its sums, as Ssim.cpp's windowSsim() computes it,
// step for step.
FRAMEPAIR_INLINE void windowSsimsOf(const BlockSums& above, const BlockSums& below, int windows,
                                    double maxValue, double* out) {
    const double n = 64;
    const double c1 = 0.01 * 0.01 * maxValue * maxValue * n;
    const double c2 = 0.03 * 0.03 * maxValue * maxValue * n * (n - 1);
    for (int i = 0; i < windows; ++i) {
        // At most 128 · 4095² < 2³¹: the window's sums stay exact in 32 bits.
        const double a = above.a[i] + above.a[i + 1] + below.a[i] + below.a[i + 1];
        const double b = above.b[i] + above.b[i + 1] + below.b[i] + below.b[i + 1];
        const double squares =
            above.squares[i] + above.squares[i + 1] + below.squares[i] + below.squares[i + 1];
        const double products =
            above.products[i] + above.products[i + 1] + below.products[i] + below.products[i + 1];
        const double variances = squares * n - a * a - b * b;
        const double covariance = products * n - a * b;
        out[i] =
            (2 * a * b + c1) * (2 * covariance + c2) / ((a * a + b * b + c1) * (variances + c2));
    }
}

uint64_t squaredDifferencesPlain(const uint16_t* a, const uint16_t* b, int count) {
    return squaredDifferencesOf(a, b, count);
}
void blockSumsPlain(const uint16_t* const rowsA[4], const uint16_t* const rowsB[4], int blocks,
                    const BlockSums& out) {
    blockSumsOf(rowsA, rowsB, blocks, out);
}
void windowSsimsPlain(const BlockSums& above, const BlockSums& below, int windows, double maxValue,
                      double* out) {
    windowSsimsOf(above, below, windows, maxValue, out);
}

#if FRAMEPAIR_HAS_AVX2
FRAMEPAIR_AVX2 uint64_t squaredDifferencesAvx2(const uint16_t* a, const uint16_t* b, int count) {
    return squaredDifferencesOf(a, b, count);
}
// Adds the neighbouring lanes of x and of y, and stores x's four sums at `toX`, y's at `toY`.
FRAMEPAIR_AVX2 inline void storeBlockPairs(__m256i x, __m256i y, int32_t* toX, int32_t* toY) {
    // [x's first two, y's first two | x's last two, y's last two] put in order.
    const __m256i sums = _mm256_permute4x64_epi64(_mm256_hadd_epi32(x, y), _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(toX), _mm256_castsi256_si128(sums));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(toY), _mm256_extracti128_si256(sums, 1));
}

// Four blocks (16 columns) at a time: vpmaddwd multiplies 16-bit samples and adds each
// two neighbours' products into 32 bits, so a block's sums are two lanes, added at the
// end. The blocks left over go through the plain loops.
FRAMEPAIR_AVX2 void blockSumsAvx2(const uint16_t* const rowsA[4], const uint16_t* const rowsB[4],
                                  int blocks, const BlockSums& out) {
    const __m256i ones = _mm256_set1_epi16(1);
    int block = 0;
    for (; block + 4 <= blocks; block += 4) {
        __m256i a = _mm256_setzero_si256(), b = a, squares = a, products = a;
        for (int r = 0; r < 4; ++r) {
            const __m256i p =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rowsA[r] + 4 * block));
            const __m256i q =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rowsB[r] + 4 * block));
            a = _mm256_add_epi32(a, _mm256_madd_epi16(p, ones));
            b = _mm256_add_epi32(b, _mm256_madd_epi16(q, ones));
            squares = _mm256_add_epi32(
                squares, _mm256_add_epi32(_mm256_madd_epi16(p, p), _mm256_madd_epi16(q, q)));
            products = _mm256_add_epi32(products, _mm256_madd_epi16(p, q));
        }
        storeBlockPairs(a, b, out.a + block, out.b + block);
        storeBlockPairs(squares, products, out.squares + block, out.products + block);
    }
    if (block == blocks) return;
    const uint16_t* restA[4] = {rowsA[0] + 4 * block, rowsA[1] + 4 * block, rowsA[2] + 4 * block,
                                rowsA[3] + 4 * block};
    const uint16_t* restB[4] = {rowsB[0] + 4 * block, rowsB[1] + 4 * block, rowsB[2] + 4 * block,
                                rowsB[3] + 4 * block};
    blockSumsOf(restA, restB, blocks - block,
                {out.a + block, out.b + block, out.squares + block, out.products + block});
}
FRAMEPAIR_AVX2 void windowSsimsAvx2(const BlockSums& above, const BlockSums& below, int windows,
                                    double maxValue, double* out) {
    windowSsimsOf(above, below, windows, maxValue, out);
}
#endif

}  // namespace

Path fastest() {
#if FRAMEPAIR_HAS_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? Path::avx2 : Path::plain;
#else
    return Path::plain;
#endif
}

uint64_t squaredDifferences(const uint16_t* a, const uint16_t* b, int count, Path path) {
#if FRAMEPAIR_HAS_AVX2
    if (path == Path::avx2) return squaredDifferencesAvx2(a, b, count);
#endif
    (void)path;
    return squaredDifferencesPlain(a, b, count);
}

void blockSums(const uint16_t* const rowsA[4], const uint16_t* const rowsB[4], int blocks,
               const BlockSums& out, Path path) {
#if FRAMEPAIR_HAS_AVX2
    if (path == Path::avx2) return blockSumsAvx2(rowsA, rowsB, blocks, out);
#endif
    (void)path;
    blockSumsPlain(rowsA, rowsB, blocks, out);
}

void windowSsims(const BlockSums& above, const BlockSums& below, int windows, double maxValue,
                 double* out, Path path) {
#if FRAMEPAIR_HAS_AVX2
    if (path == Path::avx2) return windowSsimsAvx2(above, below, windows, maxValue, out);
#endif
    (void)path;
    windowSsimsPlain(above, below, windows, maxValue, out);
}

}  // namespace metrics::sums
