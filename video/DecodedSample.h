#pragma once

#include "video/Orientation.h"

struct AVFrame;

namespace video {

// One pixel of a decoded frame as the decoder delivered it, before any conversion:
// Y, Cb and Cr (or, for pictures stored as RGB, R, G and B) at the file's own bit depth.
struct DecodedSample {
    int values[3] = {0, 0, 0};
    int bitDepth = 8;
    bool rgb = false;        // the values are R, G and B, not Y, Cb and Cr
    bool fullRange = false;  // Y'CbCr over the whole range of codes, not 16 to 235 (at 8 bits)
};

// The decoded values of pixel (x, y) of `frame` as shown after `orientation` turns it;
// chroma is read from the sample that covers the pixel. False outside the picture or for
// a pixel format without separate components (a palette, a hardware frame).
bool sampleOf(const AVFrame* frame, const Orientation& orientation, int x, int y,
              DecodedSample& sample);

}  // namespace video
