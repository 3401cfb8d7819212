#pragma once

#include "video/FilterGraph.h"
#include "video/HdrSignal.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <memory>
#include <string>

struct AVFrame;

namespace video {

// Turns an HDR frame (PQ or HLG) into an 8-bit BT.709 picture with FFmpeg's own chain:
// zscale to linear light, the tonemap filter's curve, zscale to BT.709. The frame is
// shrunk (or enlarged) to the size asked for first, so the float stages work on the
// pixels shown, never on a 4K picture.
class ToneMapper {
public:
    // The chain's threads for full-size pictures (0: as many as cores), counted like the
    // decoder's; pictures of the size shown are done on one thread.
    void setThreads(int threads);

    // The filters that make a frame tagged like `frame` into gbrp at `size`: the chain
    // zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=CURVE:desat=0,
    // zscale=t=bt709:m=bt709:r=pc, after a resampling to `size` ("area" shrinks, "bicubic"
    // enlarges, as the standard range pictures are made). BT.2020 and limited range are
    // assumed where the frame does not say. The chain's first two zscale steps run as one
    // zscale (same operations, one pass fewer), on one thread (see .cpp).
    static std::string filtersFor(const AVFrame* frame, cv::Size size, ToneCurve curve,
                                  double peakNits);

    // Fills `picture` (allocated by the caller at the size and type asked for, CV_8UC3 BGR or
    // CV_8UC4 BGRx with an opaque fourth byte) with the tone-mapped frame, as stored (unturned).
    // False, with error() set, when the chain cannot take the frame.
    bool map(const AVFrame* frame, ToneCurve curve, double peakNits, cv::Mat& picture);
    const std::string& error() const { return error_; }

private:
    // Pictures from this size up are shared out among the threads (a 1080p picture is).
    static constexpr std::size_t kSharedPixels = 1280 * 720;
    int threads_ = 0;
    std::unique_ptr<FilterGraph> graph_;  // made at the first frame
    int graphThreads_ = 0;                // the threads graph_ was made with
    std::string error_;
    cv::Mat opaque_;  // the fourth byte of BGRx pictures
};

}  // namespace video
