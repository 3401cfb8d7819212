/*
 * Pushes one frame at a time through a libavfilter graph and pulls one back, keeping the graph
 * while the frames stay alike. run() reduces a frame to its Input, calls build() when there is no
 * graph or the Input differs from built_, then feeds source_ and reads sink_. When building or
 * filtering fails, the graph is released and error_ says why, so the next frame starts with a
 * fresh build.
 */
#include "video/FilterGraph.h"
#include "video/EnumField.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>
#include <utility>

namespace video {
namespace {

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// Builds nothing yet: the source needs a frame's size and format, known only in run().
FilterGraph::FilterGraph(std::string description, int threads)
    : description_(std::move(description)), threads_(threads) {}

FilterGraph::~FilterGraph() { release(); }

void FilterGraph::setDescription(std::string description) {
    // An unchanged description keeps the graph in use, and with it the cost of a build.
    if (description == description_) return;
    description_ = std::move(description);
    release();
}

// The aspect is compared as stored: 0/1 and 1/1 give the same source arguments but still count as
// different, which costs only a rebuild.
bool FilterGraph::Input::operator==(const Input& other) const {
    return width == other.width && height == other.height && format == other.format &&
           colorspace == other.colorspace && range == other.range && primaries == other.primaries &&
           transfer == other.transfer && aspectNum == other.aspectNum &&
           aspectDen == other.aspectDen;
}

FilterGraph::Input FilterGraph::inputOf(const AVFrame* frame) {
    Input input;
    input.width = frame->width;
    input.height = frame->height;
    input.format = frame->format;
    input.colorspace = numberIn(frame->colorspace);
    input.range = numberIn(frame->color_range);
    input.primaries = numberIn(frame->color_primaries);
    input.transfer = numberIn(frame->color_trc);
    input.aspectNum = frame->sample_aspect_ratio.num;
    input.aspectDen = frame->sample_aspect_ratio.den;
    return input;
}

void FilterGraph::release() {
    // Also sets graph_ to null, which is how run() knows it must build; a null graph_ is accepted.
    avfilter_graph_free(&graph_);  // frees the source and the sink with it
    source_ = nullptr;
    sink_ = nullptr;
}

bool FilterGraph::build(const Input& input) {
    release();
    graph_ = avfilter_graph_alloc();
    if (!graph_) {
        error_ = "not enough memory for a filter graph";
        return false;
    }
    // Before any filter is added: the threads are set up with the first one.
    graph_->nb_threads = threads_ > 0 ? threads_ : 0;

    // An unknown sample aspect (0/1) is square pixels, as players take it.
    const bool aspectKnown = input.aspectNum > 0 && input.aspectDen > 0;
    // A 1920x1080 frame of format 0 and aspect 0/1 gives
    // "video_size=1920x1080:pix_fmt=0:time_base=1/1:pixel_aspect=1/1".
    const std::string sourceArgs =
        "video_size=" + std::to_string(input.width) + "x" + std::to_string(input.height) +
        ":pix_fmt=" + std::to_string(input.format) + ":time_base=1/1" +
        ":pixel_aspect=" + std::to_string(aspectKnown ? input.aspectNum : 1) + "/" +
        std::to_string(aspectKnown ? input.aspectDen : 1);
    int result = avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in",
                                              sourceArgs.c_str(), nullptr, graph_);
    if (result < 0) {
        error_ = "cannot feed frames of this format to a filter graph: " + errorText(result);
        release();
        return false;
    }
    result = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out",
                                          nullptr, nullptr, graph_);
    if (result < 0) {
        error_ = "cannot make a filter graph's sink: " + errorText(result);
        release();
        return false;
    }

    // The description's open input is fed by the source, its open output feeds the sink.
    AVFilterInOut* fromSource = avfilter_inout_alloc();
    AVFilterInOut* toSink = avfilter_inout_alloc();
    // Either one may have been allocated, so both are freed; freeing a null one does nothing.
    if (!fromSource || !toSink) {
        avfilter_inout_free(&fromSource);
        avfilter_inout_free(&toSink);
        error_ = "not enough memory for a filter graph";
        release();
        return false;
    }
    // The names must come from FFmpeg's allocator, because avfilter_inout_free() frees them too.
    fromSource->name = av_strdup("in");
    fromSource->filter_ctx = source_;
    toSink->name = av_strdup("out");
    toSink->filter_ctx = sink_;
    // FFmpeg's "null" filter passes frames through unchanged, so an empty description still links
    // source to sink.
    const std::string filters = description_.empty() ? "null" : description_;
    result = avfilter_graph_parse_ptr(graph_, filters.c_str(), &toSink, &fromSource, nullptr);
    // Parsing leaves in both lists whatever it did not link, so they are freed on success and
    // failure alike.
    avfilter_inout_free(&fromSource);
    avfilter_inout_free(&toSink);
    // Skipped after a failed parse, so that result keeps the parser's error for the message below.
    if (result >= 0) result = avfilter_graph_config(graph_, nullptr);
    if (result < 0) {
        error_ = "filters \"" + filters + "\" cannot be used: " + errorText(result);
        release();
        return false;
    }
    // Recorded only once the graph is configured, so built_ describes a working graph whenever
    // graph_ is set.
    built_ = input;
    return true;
}

bool FilterGraph::run(const AVFrame* in, AVFrame* out) {
    // Emptied before anything can fail, so a false return leaves no old picture in it. `in` and
    // `out` must be different frames, or the input would be wiped here.
    av_frame_unref(out);
    if (!in || in->width <= 0 || in->height <= 0) {
        error_ = "no frame to filter";
        return false;
    }
    const Input input = inputOf(in);
    if (!graph_ || !(input == built_)) {
        if (!build(input)) return false;
    }
    // The source takes a new reference of the frame: the caller's stays as it was.
    int result =
        av_buffersrc_add_frame_flags(source_, const_cast<AVFrame*>(in), AV_BUFFERSRC_FLAG_KEEP_REF);
    // One frame in must give one frame out at once: a filter that waits for a second frame before
    // giving the first yields AVERROR(EAGAIN), which counts as a failure.
    if (result >= 0) result = av_buffersink_get_frame(sink_, out);
    if (result < 0) {
        error_ = result == AVERROR(EAGAIN)
                     ? "the filters \"" + description_ + "\" gave no frame for this one"
                     : "filtering failed: " + errorText(result);
        // A graph left holding frames would hand them back for later ones: start again.
        release();
        return false;
    }
    error_.clear();
    return true;
}

}  // namespace video
