#pragma once

#include "video/Orientation.h"

struct AVFrame;

namespace video {

// One pixel of a decoded frame as the decoder delivered it, before any conversion:
// Y, Cb and Cr (or, for pictures stored as RGB, R, G and B) at the file's own bit depth.
struct DecodedSample {
    int values[3] = {0, 0, 0};
    int components = 3;  // 1 for grey pictures: Y alone
    int bitDepth = 8;
    bool rgb = false;        // the values are R, G and B, not Y, Cb and Cr
    bool fullRange = false;  // Y'CbCr over the whole range of codes, not 16 to 235 (at 8 bits)
};

// The decoded values of pixel (x, y) of `frame` as shown after `orientation` turns it;
// chroma is read from the sample that covers the pixel. False outside the picture or for
// a pixel format without separate components (a palette, a hardware frame).
bool sampleOf(const AVFrame* frame, const Orientation& orientation, int x, int y,
              DecodedSample& sample);

// One component of a decoded frame as the decoder delivered it, at its own resolution
// (chroma planes of 4:2:0 are half as wide and high), turned as the picture is shown.
struct DecodedPlane {
    cv::Mat samples;  // CV_16U, the decoder's own values
    int bitDepth = 8;
    bool rgb = false;  // the components are R, G and B
};

// Component `component` (0, 1, 2: Y, Cb, Cr or R, G, B) of `frame`; false when the frame
// has no such component (a grey picture's Cb) or no separate components at all.
bool planeOf(const AVFrame* frame, const Orientation& orientation, int component,
             DecodedPlane& plane);

}  // namespace video
