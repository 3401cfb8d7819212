#pragma once

#include <cmath>
#include <optional>

namespace kit {

/// A plain axis-aligned rectangle: top-left corner and size, in window pixels.
struct Rectangle {
    float x = 0, y = 0, width = 0, height = 0;

    friend bool operator==(const Rectangle& a, const Rectangle& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

/// A picture of `width` x `height` pixels placed in `r` (laid out in fractions of a pixel)
/// is shown pixel for pixel when `r` is within a pixel of its size: then the place it
/// takes, its corner on whole pixels; otherwise nothing (it is scaled to `r`).
inline std::optional<Rectangle> pixelForPixel(const Rectangle& r, int width, int height) {
    if (std::abs(r.width - static_cast<float>(width)) >= 1.0f ||
        std::abs(r.height - static_cast<float>(height)) >= 1.0f)
        return std::nullopt;
    return Rectangle{std::round(r.x), std::round(r.y), static_cast<float>(width),
                     static_cast<float>(height)};
}

}  // namespace kit
