// Opening does not wait for the frame index: until the index is done, a file whose
// container does not list its frames reports a provisional count from its duration, and
// then the exact count.

#include "Clips.h"
#include "video/InputFile.h"
#include "video/VideoSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using testsupport::makeBarcodeClip;
using testsupport::TempDir;

namespace {

const char* const kH264 = "-c:v libx264 -preset superfast -bf 3 -g 30 -crf 18 -pix_fmt yuv420p";

// Waits (up to 30 s) until the source's count is final.
bool waitUntilCountKnown(const video::VideoSource& source) {
    for (int waited = 0; waited < 30000 && !source.frameCountKnown(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return source.frameCountKnown();
}

struct CountCase {
    const char* fileName;
    bool knownAtOnce;  // the container lists every frame
};

TEST(FrameCount, ProvisionalFromTheDurationThenExact) {
    TempDir folder;
    const CountCase cases[] = {
        {"clip.mkv", false}, {"clip.ts", false}, {"clip.webm", false}, {"clip.mp4", true}};
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::string path = folder.file(c.fileName);
        const bool webm = std::string(c.fileName).find("webm") != std::string::npos;
        ASSERT_TRUE(
            makeBarcodeClip(path, 120, 160, 90, 30,
                            webm ? "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 30" : kH264));

        video::InputFile input;
        ASSERT_TRUE(input.open(path));
        EXPECT_NEAR(input.estimatedFrameCount(), 120, 2);

        video::VideoSource source;
        ASSERT_TRUE(source.open(path));
        EXPECT_GE(source.frameCount(), 1);  // usable at once, whatever the index is doing
        if (c.knownAtOnce) {
            EXPECT_TRUE(source.frameCountKnown());
            EXPECT_EQ(source.frameCount(), 120);
        }
        ASSERT_TRUE(waitUntilCountKnown(source));
        EXPECT_EQ(source.frameCount(), 120);
        EXPECT_EQ(source.finalFrameCount(), 120);
    }
}

TEST(FrameCount, TruncatedFileEndsWithTheFramesItHas) {
    // Its header still gives the whole duration (an mp4 with its sample table at the front
    // even lists every frame): the provisional count is too high, the final count is the
    // number of frames the file still delivers.
    TempDir folder;
    const struct {
        const char* fileName;
        std::string encoderArgs;
    } cases[] = {{"clip.mkv", kH264}, {"clip.mp4", std::string(kH264) + " -movflags +faststart"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::string whole = folder.file(std::string("whole-") + c.fileName);
        const std::string truncated = folder.file(c.fileName);
        ASSERT_TRUE(makeBarcodeClip(whole, 120, 160, 90, 30, c.encoderArgs));
        std::filesystem::copy_file(whole, truncated);
        std::filesystem::resize_file(truncated, std::filesystem::file_size(whole) / 2);

        video::InputFile input;
        ASSERT_TRUE(input.open(truncated));
        EXPECT_NEAR(input.estimatedFrameCount(), 120, 2);
        EXPECT_EQ(input.indexedFrameCount(), -1)
            << "a sample table reaching past the end is not trusted";

        video::VideoSource source;
        ASSERT_TRUE(source.open(truncated));
        ASSERT_TRUE(waitUntilCountKnown(source));
        const int frames = source.frameCount();
        EXPECT_GT(frames, 20);
        EXPECT_LT(frames, 100);
        int delivered = 0;
        while (source.grab()) ++delivered;
        // Frames whose references were cut away (B-frames before a lost P-frame) may not decode.
        EXPECT_GE(delivered, frames - 2);
        EXPECT_LE(delivered, frames);
    }
}

TEST(FrameCount, NotOpenedIsZeroAndNeverFinal) {
    video::VideoSource source;
    EXPECT_EQ(source.frameCount(), 0);
    EXPECT_EQ(source.finalFrameCount(), 0);
    EXPECT_FALSE(source.frameCountKnown());
}

}  // namespace
