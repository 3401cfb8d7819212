#pragma once

#include "video/Planes.h"

struct AVFrame;
struct SwsContext;

namespace video {

// Copies a decoded frame's planes out of the decoder (see Planes), or converts them to
// another planar format and size with libswscale's bicubic filter when asked to.
class PlanesConverter {
public:
    PlanesConverter() = default;
    ~PlanesConverter();
    PlanesConverter(const PlanesConverter&) = delete;
    PlanesConverter& operator=(const PlanesConverter&) = delete;

    // False when the frame has no picture or cannot be converted to `target`.
    bool convert(const AVFrame* frame, Planes& planes, PlanesFormat target = {});

private:
    bool scale(const AVFrame* frame, Planes& planes, const PlanesFormat& target);

    SwsContext* context_ = nullptr;
    int fromWidth_ = 0, fromHeight_ = 0, fromFormat_ = -1;
    PlanesFormat to_;
    AVFrame* scaled_ = nullptr;  // the converted frame, reused while the formats stay
};

// Whether planes of this pixel format are copied as they are (planar YUV or grey, native
// byte order, at most 16 bits); any other format is converted to planarFormatFor() first.
bool isPlanarFormat(int pixelFormat);
int planarFormatFor(int pixelFormat);

}  // namespace video
