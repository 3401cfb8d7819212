// Decoded frames live in room the decoder lays out itself (video::FramePool): every plane
// must come out exactly as ffmpeg decodes it, whatever the size, depth and subsampling,
// and when the picture size changes within a stream.
#include "Clips.h"
#include "video/Decoder.h"
#include "video/FramePool.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using testsupport::runFfmpeg;
using testsupport::shellQuote;
using testsupport::TempDir;

namespace {

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Whether the memory at `address` lies in a mapping marked for huge pages ("hg" among the
// flags the kernel lists for it).
bool markedForHugePages(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > 20)
            inside = from <= at && at < to;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return (line + " ").find(" hg ") != std::string::npos;
    }
    return false;
}

// Decodes every frame of `clip` and compares its planes, byte for byte, with ffmpeg's
// own decoding of it (raw frames one after the other, each at its own size).
void expectFramesAsFfmpegDecodesThem(const std::string& clip, const std::string& what,
                                     int expectedFrames) {
    TempDir folder;
    const std::string raw = folder.file("frames.raw");
    video::Decoder decoder;
    ASSERT_TRUE(decoder.open(clip)) << what;
    std::vector<uint8_t> reference;
    size_t offset = 0;
    int frames = 0;
    std::string format;
    while (decoder.decodeNext()) {
        const AVFrame* frame = decoder.frame();
        ASSERT_NE(frame, nullptr) << what;
        const auto pixelFormat = static_cast<AVPixelFormat>(frame->format);
        if (reference.empty()) {
            format = av_get_pix_fmt_name(pixelFormat);
            ASSERT_TRUE(runFfmpeg("-i " + shellQuote(clip) + " -autoscale 0 -f rawvideo -pix_fmt " +
                                  format + " " + shellQuote(raw)))
                << what;
            reference = fileBytes(raw);
        }
        // Small frames too: fast play fills dozens of frame buffers at its start, and
        // without huge pages every 4 KB written first costs a fault.
        if (video::FramePool::hugePagesOnRequest()) {
            EXPECT_TRUE(markedForHugePages(frame->data[0]))
                << what << ": the frame is given room marked for huge pages";
        }
        const int bytes = av_image_get_buffer_size(pixelFormat, frame->width, frame->height, 1);
        ASSERT_GT(bytes, 0) << what;
        ASSERT_LE(offset + static_cast<size_t>(bytes), reference.size())
            << what << ": ffmpeg decoded fewer frames";
        std::vector<uint8_t> planes(static_cast<size_t>(bytes));
        ASSERT_EQ(av_image_copy_to_buffer(planes.data(), bytes, frame->data, frame->linesize,
                                          pixelFormat, frame->width, frame->height, 1),
                  bytes);
        EXPECT_TRUE(std::equal(planes.begin(), planes.end(), reference.begin() + offset))
            << what << ": frame " << frames << " (" << frame->width << " x " << frame->height
            << ", " << format << ") differs from ffmpeg's";
        offset += static_cast<size_t>(bytes);
        ++frames;
    }
    EXPECT_EQ(frames, expectedFrames) << what;
    EXPECT_EQ(offset, reference.size()) << what << ": every frame ffmpeg decoded was compared";
}

TEST(FramePool, FramesDecodeExactlyAsFfmpegDecodesThem) {
    const struct {
        const char* what;
        const char* size;
        const char* encoder;
    } cases[] = {
        {"1080p 4:2:0", "1920x1080", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -bf 2"},
        {"a width and height off the codec's blocks", "1922x1082",
         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
        {"4:4:4", "1920x1080", "-c:v libx264 -preset ultrafast -pix_fmt yuv444p"},
        {"10-bit HEVC", "2560x1440",
         "-c:v libx265 -preset ultrafast -pix_fmt yuv420p10le -x265-params log-level=none"},
        {"frames smaller than a huge page", "640x360",
         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
        {"tiny frames, odd sizes", "50x38", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
    };
    TempDir folder;
    for (const auto& c : cases) {
        const std::string clip = folder.file("clip.mkv");
        ASSERT_TRUE(runFfmpeg("-f lavfi -i testsrc2=size=" + std::string(c.size) +
                              ":rate=30 -frames:v 8 " + c.encoder + " " + shellQuote(clip)))
            << c.what;
        expectFramesAsFfmpegDecodesThem(clip, c.what, 8);
    }
}

// A stream whose picture size changes halfway: the room of the first size is let go and
// the frames of the second are laid out for their own size.
TEST(FramePool, APictureSizeChangeWithinAStreamLaysOutTheNewSize) {
    // Two MPEG-TS parts joined end to end, the second's times following the first's.
    TempDir folder;
    const std::string joined = folder.file("joined.ts");
    std::ofstream out(joined, std::ios::binary);
    const struct {
        const char* size;
        const char* offset;
    } parts[] = {{"1920x1080", "0"}, {"2560x1440", "0.2"}};
    for (const auto& part : parts) {
        const std::string file = folder.file(std::string(part.size) + ".ts");
        ASSERT_TRUE(runFfmpeg("-f lavfi -i testsrc2=size=" + std::string(part.size) +
                              ":rate=30 -frames:v 6 -c:v libx264 -preset ultrafast "
                              "-pix_fmt yuv420p -output_ts_offset " +
                              part.offset + " " + shellQuote(file)));
        const std::vector<uint8_t> bytes = fileBytes(file);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    out.close();
    expectFramesAsFfmpegDecodesThem(joined, "1080p then 1440p", 12);
}

}  // namespace
