#pragma once

#include <opencv2/core.hpp>

#include <cstdint>

namespace video {

// How a stored picture is turned to be shown the way the file says: a quarter turn
// (rows become columns) and mirroring, which together give every right-angle rotation
// and flip a display matrix can ask for.
struct Orientation {
    bool transpose = false;  // first: rows become columns
    bool mirrorX = false;    // then: left and right swapped
    bool mirrorY = false;    // then: top and bottom swapped

    // From a display matrix (nine 32-bit numbers, 16.16 fixed point, as the file stores
    // it): nullptr or a rotation that is not a right angle leaves the picture as stored.
    static Orientation fromDisplayMatrix(const int32_t* matrix);

    bool turnsNothing() const { return !transpose && !mirrorX && !mirrorY; }
    cv::Size shownSize(cv::Size stored) const {
        return transpose ? cv::Size(stored.height, stored.width) : stored;
    }
    // The stored picture turned; `shown` must not share pixels with `stored`.
    void apply(const cv::Mat& stored, cv::Mat& shown) const;
};

}  // namespace video
