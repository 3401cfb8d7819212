#pragma once

namespace kit {

/// A plain axis-aligned rectangle: top-left corner and size, in window pixels.
struct Rectangle {
    float x = 0, y = 0, width = 0, height = 0;

    friend bool operator==(const Rectangle& a, const Rectangle& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

}  // namespace kit
