#include "video/FilterGraph.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <gtest/gtest.h>

#include <memory>

namespace {

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

Frame newFrame() { return Frame(av_frame_alloc()); }

/// A grey frame whose pixel (x, y) is (x * 7 + y * 3) % 256: every pixel tells where it is.
Frame greyRamp(int width, int height) {
    Frame frame = newFrame();
    frame->format = AV_PIX_FMT_GRAY8;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame->data[0][y * frame->linesize[0] + x] =
                static_cast<uint8_t>((x * 7 + y * 3) % 256);
    return frame;
}

int pixel(const AVFrame* frame, int x, int y) { return frame->data[0][y * frame->linesize[0] + x]; }

// Every pixel that comes back is the one the filter makes of the same pixel that went in,
// with one thread or several, and the frame fed in is left as it was.
TEST(FilterGraph, HandsBackTheFilteredPixels) {
    struct Case {
        const char* description;
        int (*expected)(const AVFrame* in, int x, int y);
    };
    const Case cases[] = {
        {"negate", [](const AVFrame* in, int x, int y) { return 255 - pixel(in, x, y); }},
        {"hflip", [](const AVFrame* in, int x, int y) { return pixel(in, in->width - 1 - x, y); }},
        {"", [](const AVFrame* in, int x, int y) { return pixel(in, x, y); }},
    };
    const Frame in = greyRamp(64, 36);
    ASSERT_TRUE(in);
    for (const Case& c : cases)
        for (int threads : {1, 3, 0}) {
            video::FilterGraph graph(c.description, threads);
            Frame out = newFrame();
            ASSERT_TRUE(graph.run(in.get(), out.get())) << c.description << ": " << graph.error();
            EXPECT_TRUE(graph.error().empty());
            ASSERT_EQ(out->width, 64);
            ASSERT_EQ(out->height, 36);
            ASSERT_EQ(out->format, AV_PIX_FMT_GRAY8);
            int wrong = 0;
            for (int y = 0; y < 36; ++y)
                for (int x = 0; x < 64; ++x)
                    wrong += pixel(out.get(), x, y) != c.expected(in.get(), x, y);
            EXPECT_EQ(wrong, 0) << c.description << " with " << threads << " threads";
            EXPECT_EQ(pixel(in.get(), 10, 2), (10 * 7 + 2 * 3) % 256) << "the input is unchanged";
        }
}

// Frames of a new size or format get a graph built for them; the frames after them
// and a new description are filtered right too, and the out frame is reused.
TEST(FilterGraph, IsBuiltAgainWhenTheFrameOrTheDescriptionChanges) {
    video::FilterGraph graph("negate");
    Frame out = newFrame();
    for (auto [width, height] : {std::pair{64, 36}, {64, 36}, {30, 20}, {200, 8}, {64, 36}}) {
        const Frame in = greyRamp(width, height);
        ASSERT_TRUE(graph.run(in.get(), out.get())) << graph.error();
        ASSERT_EQ(out->width, width);
        ASSERT_EQ(out->height, height);
        EXPECT_EQ(pixel(out.get(), width - 1, height - 1),
                  255 - pixel(in.get(), width - 1, height - 1));
    }

    Frame rgb = newFrame();
    rgb->format = AV_PIX_FMT_RGB24;
    rgb->width = 16;
    rgb->height = 4;
    ASSERT_GE(av_frame_get_buffer(rgb.get(), 0), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 48; ++x) rgb->data[0][y * rgb->linesize[0] + x] = 40;
    ASSERT_TRUE(graph.run(rgb.get(), out.get())) << graph.error();
    EXPECT_EQ(out->format, AV_PIX_FMT_RGB24);
    EXPECT_EQ(out->data[0][5], 255 - 40);

    graph.setDescription("scale=10:6");
    const Frame in = greyRamp(64, 36);
    ASSERT_TRUE(graph.run(in.get(), out.get())) << graph.error();
    EXPECT_EQ(out->width, 10);
    EXPECT_EQ(out->height, 6);
}

// A description that cannot be built, a filter that gives no frame and a missing frame
// are a false with a message, never a crash; a good frame afterwards works again.
TEST(FilterGraph, FailuresAreFalseWithAMessage) {
    const Frame in = greyRamp(32, 16);
    Frame out = newFrame();
    for (const char* description :
         {"nosuchfilter", "scale=w=abc", "negate,,", "split[a][b]", "[x]negate", "select=0"}) {
        video::FilterGraph graph(description);
        EXPECT_FALSE(graph.run(in.get(), out.get())) << description;
        EXPECT_FALSE(graph.error().empty()) << description;
        EXPECT_EQ(out->data[0], nullptr) << description << ": out is left unreferenced";
        EXPECT_FALSE(graph.run(in.get(), out.get())) << description << ", twice";
        graph.setDescription("negate");
        EXPECT_TRUE(graph.run(in.get(), out.get())) << graph.error();
        EXPECT_TRUE(graph.error().empty());
    }
    video::FilterGraph graph("negate");
    EXPECT_FALSE(graph.run(nullptr, out.get()));
    EXPECT_FALSE(graph.error().empty());
    const Frame empty = newFrame();
    EXPECT_FALSE(graph.run(empty.get(), out.get()));
}

}  // namespace
