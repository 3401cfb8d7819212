#include "video/Scope.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <opencv2/imgproc.hpp>

namespace video {

namespace {

// The first of the `parts` stretches `whole` is cut into, and the next one's.
int partStart(int part, int parts, int whole) {
    return static_cast<int>(static_cast<long long>(part) * whole / parts);
}

// Each of the `parts` stretches of `whole`: its first index and the one after its last
// (never empty), worked out once for all the rows or columns that share them.
std::vector<std::pair<int, int>> stretchesOf(int parts, int whole) {
    std::vector<std::pair<int, int>> stretches(static_cast<std::size_t>(parts));
    for (int part = 0; part < parts; ++part) {
        const int first = partStart(part, parts, whole);
        stretches[static_cast<std::size_t>(part)] = {
            first, std::max(first + 1, partStart(part + 1, parts, whole))};
    }
    return stretches;
}

// The continuous BGR picture of a bgr24 frame.
void copyBgr(const AVFrame* frame, cv::Mat& bgr) {
    const cv::Mat rows(frame->height, frame->width, CV_8UC3, frame->data[0],
                       static_cast<std::size_t>(frame->linesize[0]));
    rows.copyTo(bgr);
}

// Each pixel of `out` (its size set) the brightest, by the first plane, of the pixels of
// `in` it covers: all the planes' samples of that one pixel. Planes of one size only.
template <typename Sample>
void keepBrightest(const AVFrame* in, AVFrame* out, int planes) {
    const std::vector<std::pair<int, int>> rows = stretchesOf(out->height, in->height);
    const std::vector<std::pair<int, int>> columns = stretchesOf(out->width, in->width);
    for (int y = 0; y < out->height; ++y) {
        const auto [top, bottom] = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < out->width; ++x) {
            const auto [left, right] = columns[static_cast<std::size_t>(x)];
            int bestX = left, bestY = top;
            Sample best = 0;
            for (int row = top; row < bottom; ++row) {
                const auto* line =
                    reinterpret_cast<const Sample*>(in->data[0] + row * in->linesize[0]);
                for (int column = left; column < right; ++column)
                    if (line[column] > best) {
                        best = line[column];
                        bestX = column;
                        bestY = row;
                    }
            }
            for (int p = 0; p < planes; ++p) {
                const auto* from =
                    reinterpret_cast<const Sample*>(in->data[p] + bestY * in->linesize[p]);
                auto* to = reinterpret_cast<Sample*>(out->data[p] + y * out->linesize[p]);
                to[x] = from[bestX];
            }
        }
    }
}

}  // namespace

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
    : scopeGraph_({}, threads), bgr_(av_frame_alloc()), shrunk_(av_frame_alloc()) {}

ScopeMaker::~ScopeMaker() {
    av_frame_free(&bgr_);
    av_frame_free(&shrunk_);
}

bool ScopeMaker::measure(const AVFrame* frame, const Orientation& orientation, ScopeKind kind,
                         const cv::Rect& crop, FrameRef& scope) {
    scope.reset();
    AVFrame* out = av_frame_alloc();
    if (!frame || !out) {
        av_frame_free(&out);
        error_ = !frame ? "no frame" : "not enough memory for a scope";
        return false;
    }
    const std::string description = scopeFilters(kind, orientation, crop);
    if (description != description_) {
        description_ = description;
        scopeGraph_.setDescription(description);
    }
    const bool made = scopeGraph_.run(frame, out);
    if (made) scope = FrameRef(out);
    error_ = made ? "" : scopeGraph_.error();
    av_frame_free(&out);
    return made;
}

bool ScopeMaker::toBgr(const AVFrame* scope, cv::Mat& bgr) {
    if (!scope || !bgr_ || !bgrGraph_.run(scope, bgr_)) {
        error_ = scope && bgr_ ? bgrGraph_.error() : "no scope";
        return false;
    }
    copyBgr(bgr_, bgr);
    return true;
}

bool ScopeMaker::make(const AVFrame* frame, const Orientation& orientation, ScopeKind kind,
                      const cv::Rect& crop, cv::Mat& bgr) {
    FrameRef scope;
    return measure(frame, orientation, kind, crop, scope) && toBgr(scope.get(), bgr);
}

bool ScopeMaker::picture(const AVFrame* scope, cv::Size size, cv::Mat& bgr) {
    if (!scope || !shrunk_ || size.width <= 0 || size.height <= 0) {
        error_ = "no scope to show";
        return false;
    }
    const auto format = static_cast<AVPixelFormat>(scope->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    const cv::Size shrunk(std::min(size.width, scope->width), std::min(size.height, scope->height));
    const bool onePlaneSize = desc && desc->log2_chroma_w == 0 && desc->log2_chroma_h == 0 &&
                              !(desc->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM));
    const AVFrame* toShow = scope;
    if (shrunk != cv::Size(scope->width, scope->height) && onePlaneSize) {
        if (shrunk_->width != shrunk.width || shrunk_->height != shrunk.height ||
            shrunk_->format != scope->format) {
            av_frame_unref(shrunk_);
            shrunk_->format = scope->format;
            shrunk_->width = shrunk.width;
            shrunk_->height = shrunk.height;
            if (av_frame_get_buffer(shrunk_, 0) < 0) {
                av_frame_unref(shrunk_);
                error_ = "not enough memory for a scope";
                return false;
            }
        }
        av_frame_copy_props(shrunk_, scope);  // the colour tags the conversion goes by
        const int planes = av_pix_fmt_count_planes(format);
        if (desc->comp[0].depth > 8)
            keepBrightest<uint16_t>(scope, shrunk_, planes);
        else
            keepBrightest<uint8_t>(scope, shrunk_, planes);
        toShow = shrunk_;
    }
    if (!shownGraph_.run(toShow, bgr_)) {
        error_ = shownGraph_.error();
        return false;
    }
    cv::Mat converted;
    copyBgr(bgr_, converted);
    // A format of subsampled planes (none of the three scopes gives one) is shrunk after.
    if (converted.cols > size.width || converted.rows > size.height)
        cv::resize(converted, converted, size, 0, 0, cv::INTER_AREA);
    if (converted.size() != size)
        cv::resize(converted, bgr, size, 0, 0, cv::INTER_NEAREST);
    else
        bgr = converted;
    return true;
}

}  // namespace video
