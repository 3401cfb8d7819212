#pragma once

#include <cstdint>
#include <vector>

namespace video {

// One plane of a decoded picture: its samples row after row, `width` to a row, whatever
// their bit depth (8-bit samples are widened, deeper ones kept as they are).
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> samples;
    const uint16_t* row(int y) const {
        return samples.data() + static_cast<std::size_t>(y) * width;
    }
    uint16_t* row(int y) { return samples.data() + static_cast<std::size_t>(y) * width; }
};

// The pixel format (an AVPixelFormat) and luma size planes are delivered in.
struct PlanesFormat {
    int pixelFormat = -1;  // -1: the frame's own
    int width = 0;         // 0: the frame's own size
    int height = 0;
    bool operator==(const PlanesFormat& other) const {
        return pixelFormat == other.pixelFormat && width == other.width && height == other.height;
    }
    bool operator!=(const PlanesFormat& other) const { return !(*this == other); }
};

// The planes of a decoded frame as the codec delivered them (Y, Cb, Cr; Y alone for grey
// pictures), in their own pixel format and bit depth, unturned: what quality measures
// compare. Frames of formats that are not planar YUV come converted to the nearest one.
struct Planes {
    PlanesFormat format;  // the format the planes are in (never -1 once filled)
    int bitDepth = 0;     // of every plane's samples
    std::vector<Plane> planes;
    bool empty() const { return planes.empty(); }
    int maxValue() const { return (1 << bitDepth) - 1; }
};

}  // namespace video
