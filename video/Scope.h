#pragma once

#include "video/FilterGraph.h"
#include "video/FrameRef.h"
#include "video/Orientation.h"

#include <opencv2/core.hpp>

#include <optional>
#include <string>

struct AVFrame;

namespace video {

// The scopes FFmpeg's filters of the same names draw, with their default settings.
enum class ScopeKind { waveform, vectorscope, histogram };

// The filter's name ("waveform", "vectorscope", "histogram").
std::string scopeName(ScopeKind kind);
std::optional<ScopeKind> scopeNamed(const std::string& name);

// The filters a decoded frame goes through for its scope: turned the way it is shown,
// cut to `crop` (in pixels of the picture as shown; an empty rectangle keeps it whole),
// then the scope's filter with its defaults.
std::string scopeFilters(ScopeKind kind, const Orientation& orientation, const cv::Rect& crop);

// Makes scopes of decoded frames, in their own pixel format and bit depth, with
// libavfilter: the measurement is the filter's own output, at its own size. Its graphs
// are built again only when the frame's format or size, or what is asked, changes. Not
// for several threads at once.
class ScopeMaker {
public:
    // `threads`: the scope filter's threads (0: as many as cores).
    explicit ScopeMaker(int threads = 1);
    ~ScopeMaker();
    ScopeMaker(const ScopeMaker&) = delete;
    ScopeMaker& operator=(const ScopeMaker&) = delete;

    // The scope of `frame` (see scopeFilters): the filter's own output, in its pixel format
    // and at its size. False, with error() set, when the filters refuse the frame.
    bool measure(const AVFrame* frame, const Orientation& orientation, ScopeKind kind,
                 const cv::Rect& crop, FrameRef& scope);
    // A scope converted to 8-bit BGR at its own size, as ffmpeg's format=bgr24 converts it.
    bool toBgr(const AVFrame* scope, cv::Mat& bgr);
    // measure() and toBgr() in one.
    bool make(const AVFrame* frame, const Orientation& orientation, ScopeKind kind,
              const cv::Rect& crop, cv::Mat& bgr);
    // A scope resampled to `size` for showing, 8-bit BGR: on an axis where it is shrunk each
    // pixel is the brightest (by the first plane, luma) of those it covers, so a trace one
    // pixel wide stays as bright; on an axis where it is enlarged each pixel is repeated
    // (nearest, never blurred). Cheaper than toBgr() for a scope larger than its place:
    // only the pixels shown are converted.
    bool picture(const AVFrame* scope, cv::Size size, cv::Mat& bgr);
    const std::string& error() const { return error_; }

private:
    FilterGraph scopeGraph_;
    FilterGraph bgrGraph_{"format=bgr24", 1};
    FilterGraph shownGraph_{"format=bgr24", 1};  // the pictures shown: of another size
    std::string description_;
    AVFrame* bgr_ = nullptr;
    AVFrame* shrunk_ = nullptr;
    std::string error_;
};

}  // namespace video
