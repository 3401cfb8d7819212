#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <opencv2/core.hpp>

#include "kit/Graphics.h"

namespace kit {

namespace {

#define FRAMEPAIR_AVX2 __attribute__((target("avx2")))

// |a - b| x gain, at most 255, over `count` bytes. A gain of 255 already takes every
// difference but 0 to 255, so larger gains are that one.
void differenceBytesPlain(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out,
                          std::size_t count, int gain) {
    for (std::size_t i = 0; i < count; ++i) {
        const int difference = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
        out[i] = static_cast<std::uint8_t>(std::min(255, difference * gain));
    }
}

FRAMEPAIR_AVX2 void differenceBytesAvx2(const std::uint8_t* a, const std::uint8_t* b,
                                        std::uint8_t* out, std::size_t count, int gain) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i gains = _mm256_set1_epi16(static_cast<short>(gain));
    const __m256i most = _mm256_set1_epi16(255);
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        __m256i difference = _mm256_or_si256(_mm256_subs_epu8(x, y), _mm256_subs_epu8(y, x));
        if (gain != 1) {
            // In 16 bits: 255 x 255 still fits; unpacking and packing keep the byte order.
            const __m256i low = _mm256_mullo_epi16(_mm256_unpacklo_epi8(difference, zero), gains);
            const __m256i high = _mm256_mullo_epi16(_mm256_unpackhi_epi8(difference, zero), gains);
            difference =
                _mm256_packus_epi16(_mm256_min_epu16(low, most), _mm256_min_epu16(high, most));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), difference);
    }
    differenceBytesPlain(a + i, b + i, out + i, count - i, gain);
}

using DifferenceBytes = void (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*,
                                 std::size_t, int);

DifferenceBytes differenceBytes() {
    static const DifferenceBytes chosen =
        __builtin_cpu_supports("avx2") ? differenceBytesAvx2 : differenceBytesPlain;
    return chosen;
}

}  // namespace

// One pass over the pictures, vectorised where the processor can: the difference picture
// is made once a frame while a video plays in the difference view.
void differencePixels(const cv::Mat& a, const cv::Mat& b, int gain, cv::Mat& out) {
    if (a.empty() || a.size() != b.size() || a.type() != b.type() || a.depth() != CV_8U) {
        out.release();
        return;
    }
    out.create(a.size(), a.type());
    if (gain <= 0) {
        out.setTo(0);
        return;
    }
    const DifferenceBytes bytes = differenceBytes();
    const std::size_t rowBytes = static_cast<std::size_t>(a.cols) * a.elemSize();
    for (int row = 0; row < a.rows; ++row)
        bytes(a.ptr(row), b.ptr(row), out.ptr(row), rowBytes, std::min(gain, 255));
}

}  // namespace kit
