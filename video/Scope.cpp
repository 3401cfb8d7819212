#include "video/Scope.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace video {

std::string scopeName(ScopeKind kind) {
    switch (kind) {
        case ScopeKind::waveform: return "waveform";
        case ScopeKind::vectorscope: return "vectorscope";
        case ScopeKind::histogram: return "histogram";
    }
    return "waveform";
}

std::optional<ScopeKind> scopeNamed(const std::string& name) {
    for (ScopeKind kind : {ScopeKind::waveform, ScopeKind::vectorscope, ScopeKind::histogram})
        if (scopeName(kind) == name) return kind;
    return std::nullopt;
}

std::string scopeFilters(ScopeKind kind, const Orientation& orientation, const cv::Rect& crop) {
    std::string filters;
    // The quarter turn first (transpose's cclock_flip swaps rows and columns, nothing
    // else), then the mirrors: the order Orientation turns a picture in.
    if (orientation.transpose) filters += "transpose=dir=cclock_flip,";
    if (orientation.mirrorX) filters += "hflip,";
    if (orientation.mirrorY) filters += "vflip,";
    // Exact: a zoomed part starting on an odd pixel is measured from that pixel.
    if (!crop.empty())
        filters += "crop=w=" + std::to_string(crop.width) + ":h=" + std::to_string(crop.height) +
                   ":x=" + std::to_string(crop.x) + ":y=" + std::to_string(crop.y) + ":exact=1,";
    return filters + scopeName(kind);
}

ScopeMaker::ScopeMaker(int threads)
    : scopeGraph_({}, threads), scope_(av_frame_alloc()), bgr_(av_frame_alloc()) {}

ScopeMaker::~ScopeMaker() {
    av_frame_free(&scope_);
    av_frame_free(&bgr_);
}

bool ScopeMaker::make(const AVFrame* frame, const Orientation& orientation, ScopeKind kind,
                      const cv::Rect& crop, cv::Mat& bgr) {
    if (!frame || !scope_ || !bgr_) {
        error_ = "no frame";
        return false;
    }
    const std::string description = scopeFilters(kind, orientation, crop);
    if (description != description_) {
        description_ = description;
        scopeGraph_.setDescription(description);
    }
    if (!scopeGraph_.run(frame, scope_)) {
        error_ = scopeGraph_.error();
        return false;
    }
    if (!bgrGraph_.run(scope_, bgr_)) {
        error_ = bgrGraph_.error();
        return false;
    }
    const cv::Mat rows(bgr_->height, bgr_->width, CV_8UC3, bgr_->data[0],
                       static_cast<std::size_t>(bgr_->linesize[0]));
    rows.copyTo(bgr);
    error_.clear();
    return true;
}

}  // namespace video
