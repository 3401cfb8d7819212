#pragma once

#include "video/FilterGraph.h"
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
// libavfilter: the measurement is the filter's own output, at its own size. One graph for
// the scope and one that converts it for showing, each built again only when the frame's
// format or size, or what is asked, changes. Not for several threads at once.
class ScopeMaker {
public:
    // `threads`: the scope filter's threads (0: as many as cores).
    explicit ScopeMaker(int threads = 1);
    ~ScopeMaker();
    ScopeMaker(const ScopeMaker&) = delete;
    ScopeMaker& operator=(const ScopeMaker&) = delete;

    // The scope of `frame` (see scopeFilters), converted to 8-bit BGR at the filter's own
    // size. False, with error() set, when the filters refuse the frame.
    bool make(const AVFrame* frame, const Orientation& orientation, ScopeKind kind,
              const cv::Rect& crop, cv::Mat& bgr);
    // The scope filter's own output of the last make() that succeeded (its pixel format).
    const AVFrame* filterOutput() const { return scope_; }
    const std::string& error() const { return error_; }

private:
    FilterGraph scopeGraph_;
    FilterGraph bgrGraph_{"format=bgr24", 1};
    std::string description_;
    AVFrame* scope_ = nullptr;
    AVFrame* bgr_ = nullptr;
    std::string error_;
};

}  // namespace video
