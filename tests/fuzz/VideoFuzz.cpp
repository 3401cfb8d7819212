// Fuzz target: any bytes as a video file, opened by the video source, counted,
// sought to a few frames that the input's last bytes pick (before the start,
// inside, past the end) and read forward from each. The file is written to a
// temporary path, as a user's file would reach the program.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include <opencv2/core.hpp>

#include "video/VideoSource.h"

namespace {

std::string videoPath;

// The last bytes choose the seeks; the rest is the file.
constexpr size_t kSeekBytes = 3;
// Frames read forward after each seek: enough to cross a decoder's delay.
constexpr int kFramesReadOn = 3;

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

void checkPicture(const cv::Mat& picture) {
    check(!picture.empty() && picture.isContinuous(), "a frame read is empty or not continuous");
    check(picture.cols > 0 && picture.rows > 0, "a frame read has no size");
}

// Reads on from wherever the source stands; each frame read moves it by one.
void readOn(video::VideoSource& source, int frameCount) {
    cv::Mat picture;
    for (int i = 0; i < kFramesReadOn; ++i) {
        const int next = source.nextFrameIndex();
        if (!source.read(picture)) break;
        checkPicture(picture);
        check(next < frameCount, "a frame was read past the frame count");
        check(source.nextFrameIndex() == next + 1, "a read did not move the source by one frame");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET);
    char name[] = "/tmp/framepair-video-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    videoPath = name;
    std::atexit([] { std::remove(videoPath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size <= kSeekBytes) return 0;
    const uint8_t* seekBytes = data + size - kSeekBytes;
    FILE* file = std::fopen(videoPath.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data, 1, size - kSeekBytes, file);
    std::fclose(file);

    video::VideoSource source;
    // One decoding thread: the same input then always decodes the same way.
    source.setDecoderThreads(1);
    if (!source.open(videoPath)) {
        check(!source.isOpened(), "a failed open left the source open");
        return 0;
    }
    check(source.width() > 0 && source.height() > 0, "an opened video has no picture size");
    const int frameCount = source.finalFrameCount();
    check(frameCount >= 1 && source.frameCountKnown(), "an opened video has no final frame count");

    readOn(source, frameCount);
    for (size_t i = 0; i < kSeekBytes; ++i) {
        // From one before the first frame to one past the last.
        const int target = static_cast<int>(seekBytes[i] % (frameCount + 2)) - 1;
        const bool inside = target >= 0 && target < frameCount;
        const bool landed = source.seek(target);
        check(inside || !landed, "a seek outside the video succeeded");
        if (landed) {
            check(source.nextFrameIndex() == target, "a seek landed elsewhere than asked");
            readOn(source, frameCount);
        }
    }
    source.release();
    check(!source.isOpened(), "a released source is still open");
    return 0;
}
