#pragma once

#include <string>

struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

namespace video {

// One libavfilter graph between a source fed decoded frames and a sink that hands
// frames back. It is built for the frame's format, size, colour tags and sample
// aspect, and built again only when one of them (or the description) changes.
class FilterGraph {
public:
    // `description`: the filters between the source and the sink, as ffmpeg's -vf takes them.
    // `threads`: the graph's threads (0: as many as cores), counted like the decoder's.
    explicit FilterGraph(std::string description = {}, int threads = 0);
    ~FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    // A new description: the graph is built again at the next run().
    void setDescription(std::string description);
    // Runs one frame through the graph and gives the frame it hands back in `out`
    // (unreferenced first). False, with error() set, when the graph cannot be built, fails or
    // gives nothing.
    bool run(const AVFrame* in, AVFrame* out);
    const std::string& error() const { return error_; }

private:
    // What the graph in use was built for; a frame that differs in any of it needs a new one.
    struct Input {
        int width = 0, height = 0, format = -1;
        int colorspace = -1, range = -1, primaries = -1, transfer = -1;
        int aspectNum = 0, aspectDen = 0;
        bool operator==(const Input& other) const;
    };
    static Input inputOf(const AVFrame* frame);
    bool build(const Input& input);
    void release();

    std::string description_;
    int threads_ = 0;
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    Input built_;
    std::string error_;
};

}  // namespace video
