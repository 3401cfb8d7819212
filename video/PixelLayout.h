#pragma once

namespace video {

// How converted pictures lay out their pixels. bgr: three bytes a pixel (blue, green,
// red), OpenCV's usual order. bgrx: the same and a fourth byte that means nothing
// (the converter leaves it 255 on most pixels, not all), a layout graphics drivers
// take as it is, where three-byte pixels must first be rearranged.
enum class PixelLayout { bgr, bgrx };

}  // namespace video
