#pragma once

#include "video/Orientation.h"
#include "video/PixelLayout.h"

#include <opencv2/core.hpp>

struct AVFrame;
struct SwsContext;

namespace video {

// Turns decoded frames into pictures: from the file's own colour matrix and range (its
// full bit depth and chroma layout) to 8-bit BGR, resampled to the size asked for and
// turned the way the file is shown. Pictures that are RGB already keep their colours.
class Converter {
public:
    Converter() = default;
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    void setOrientation(Orientation orientation) { orientation_ = orientation; }
    const Orientation& orientation() const { return orientation_; }

    // Converts the frame into a continuous matrix of the given layout (CV_8UC3 or
    // CV_8UC4), shown the way the file says, at the frame's own (turned) size or
    // resampled to `size` (shrunk by averaging the pixels each new one covers).
    bool convert(const AVFrame* frame, cv::Mat& picture, PixelLayout layout, cv::Size size = {});

private:
    // What the converter in use was made for; a frame that needs anything else gets a new one.
    struct Setup {
        int width = 0, height = 0, format = -1;
        int toWidth = 0, toHeight = 0, toFormat = -1;
        int flags = 0;
        int matrix = -1;  // the source's colour matrix (SWS_CS_...), -1 for RGB sources
        bool fullRange = false;
        bool operator==(const Setup& other) const;
    };
    bool prepare(const Setup& setup);
    void convertUnturned(const AVFrame* frame, cv::Mat& picture, cv::Size size, int type);

    Orientation orientation_;
    SwsContext* context_ = nullptr;
    Setup setup_;
    cv::Mat wideRows_;  // conversions of pictures whose width the converter cannot do in place
    cv::Mat unturned_;  // the picture as stored, before it is turned
};

}  // namespace video
