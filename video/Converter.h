#pragma once

#include "video/Orientation.h"
#include "video/PixelLayout.h"
#include "video/ToneMapper.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <string>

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
    // How frames tagged PQ or HLG are shown: through `curve` (none: the signal as it is, as
    // a standard range picture), for a video whose brightest light is `peakNits`.
    void setToneMapping(ToneCurve curve, double peakNits);
    // Threads of the tone mapping (0: as many as cores).
    void setThreads(int threads) { toneMapper_.setThreads(threads); }
    // Why an HDR frame could not be tone-mapped (it was then shown as its signal): the first
    // reason since setToneMapping(), "" while none failed. May be asked while another thread
    // converts.
    std::string toneMappingFailure() const {
        return toneMappingFailed_.load(std::memory_order_acquire) ? toneMappingFailure_ : "";
    }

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
    ToneCurve curve_ = ToneCurve::none;
    double peakNits_ = 1000;
    ToneMapper toneMapper_;
    std::string toneMappingFailure_;  // written once, before the flag is set
    std::atomic<bool> toneMappingFailed_{false};
    SwsContext* context_ = nullptr;
    Setup setup_;
    cv::Mat wideRows_;  // conversions of pictures whose width the converter cannot do in place
    cv::Mat unturned_;  // the picture as stored, before it is turned
};

}  // namespace video
