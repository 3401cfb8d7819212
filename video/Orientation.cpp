#include "video/Orientation.h"

#include <cstdlib>

namespace video {

Orientation Orientation::fromDisplayMatrix(const int32_t* matrix) {
    Orientation orientation;
    if (!matrix) return orientation;
    // A stored pixel (x, y) is shown at (a x + c y, b x + d y) plus a shift.
    const int32_t a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
    // Only right angles: the other two entries must be (close to) nothing. A scale
    // (non-square pixels said this way) does not change which way the picture faces.
    const int32_t nearlyNothing = 1 << 8;  // 1/256 in 16.16
    const bool straight =
        std::abs(b) < nearlyNothing && std::abs(c) < nearlyNothing && a != 0 && d != 0;
    const bool quarterTurn =
        std::abs(a) < nearlyNothing && std::abs(d) < nearlyNothing && b != 0 && c != 0;
    if (straight) {
        orientation.mirrorX = a < 0;
        orientation.mirrorY = d < 0;
    } else if (quarterTurn) {
        // Transposed, stored (x, y) is at (y, x): the shown x then runs along c, y along b.
        orientation.transpose = true;
        orientation.mirrorX = c < 0;
        orientation.mirrorY = b < 0;
    }
    return orientation;
}

void Orientation::apply(const cv::Mat& stored, cv::Mat& shown) const {
    // cv::flip's codes: 1 swaps left and right, 0 top and bottom, -1 both.
    const bool mirrors = mirrorX || mirrorY;
    const int flipCode = mirrorX && mirrorY ? -1 : (mirrorX ? 1 : 0);
    if (transpose) {
        cv::transpose(stored, shown);
        if (mirrors) cv::flip(shown, shown, flipCode);
    } else if (mirrors) {
        cv::flip(stored, shown, flipCode);
    } else {
        stored.copyTo(shown);
    }
}

}  // namespace video
