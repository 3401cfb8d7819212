#pragma once

#include <cstdint>

namespace video {

// What a file can make a source allocate, whatever its header claims. No real recording
// comes near these; a damaged or crafted file that goes past them is refused (pictures)
// or cut short (frames) instead of taking the machine's memory.

// Pixels on either side of a picture, and pixels in all (twice those of 8K UHD).
constexpr int kMaxPictureSide = 16384;
constexpr int64_t kMaxPicturePixels = int64_t{8192} * 8192;
// Frames a source numbers: 23 hours at 60 frames a second. The frames of a longer file
// past these are not shown; indexing them costs about 40 bytes each.
constexpr int kMaxFrames = 5'000'000;

// Whether a picture of this size is within the bounds above.
inline bool pictureWithinBounds(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           int64_t{width} * height <= kMaxPicturePixels;
}

}  // namespace video
