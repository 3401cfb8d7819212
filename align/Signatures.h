#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "align/Thumbnails.h"

namespace align {

/// One small signature per frame of a whole video, for the frame map: a grey picture of
/// kWidth x kHeight, its mean removed and scaled to a fixed spread, stored as signed
/// bytes, so that two encodes of one recording at different sizes, bit rates or
/// brightness give nearly the same signatures while a long file stays small in memory.
struct Signatures {
    std::vector<int8_t> values;  ///< kValues a frame, frame after frame
    double frameRate = 0;        ///< of the file (0 when it does not say)
    std::string error;           ///< why the file could not be read; empty when it was

    static constexpr int kWidth = 24;
    static constexpr int kHeight = 14;
    static constexpr int kValues = kWidth * kHeight;
    /// A value of one standard deviation from the mean is stored as this.
    static constexpr int kScale = 40;
    int frames() const { return static_cast<int>(values.size() / kValues); }
    const int8_t* row(int frame) const { return values.data() + std::size_t(frame) * kValues; }
};

/// Reads every frame of `path` once, in order, as a signature. Stops early, with what it
/// has, when `cancel` becomes true.
Signatures readSignatures(const std::string& path, const std::atomic<bool>& cancel,
                          const Progress& progress = {});

/// One signature row (CV_8S, kValues) from a BGR, BGRA or grey picture of any size.
/// A flat picture (black, one colour) gives all zeros.
void signatureOf(const cv::Mat& picture, cv::Mat row);

/// How different two signatures are: 1 minus their correlation (0 the same picture,
/// about 1 unrelated ones, up to 2). Two flat pictures are the same; a flat one and a
/// picture are unrelated.
float signatureDistance(const int8_t* a, const int8_t* b);
/// The sum of the products of two signatures' values.
int32_t signatureProduct(const int8_t* a, const int8_t* b);
/// signatureDistance() from the two signatures' product and each one's with itself (kept
/// once a frame, they need not be summed again for every pair).
float signatureDistance(int32_t ab, int32_t aa, int32_t bb);

}  // namespace align
