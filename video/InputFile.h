#pragma once

#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVStream;

namespace video {

// The one-line reason given for a picture past the bounds of video/Limits.h.
std::string tooLargeError(int width, int height);

// A container file opened for reading, with the video stream chosen from it.
// Every other stream is ignored by the demuxer.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the file cannot be opened or holds no video stream; openError() says which.
    bool open(const std::string& path);
    void close();
    // Why the last open() failed, in plain words: "not found", "no permission to read it",
    // "not a video", "no video stream", "picture too large (...)".
    const std::string& openError() const { return openError_; }

    AVFormatContext* format() const { return format_; }
    AVStream* stream() const;
    int streamIndex() const { return streamIndex_; }

    // The number of frames the container's own index says the stream shows, known as soon
    // as the file is open; -1 when the container keeps no index that lists every frame.
    int indexedFrameCount() const;
    // The number of frames the container's header suggests (its frame count, or its duration
    // times its frame rate), at least 1: a guess to show until the frames are counted.
    int estimatedFrameCount() const;

    // Raw video files (a name such as clip_1920x1080_50.yuv; see RawName.h): the bytes of
    // one frame (0 for any other file) and the whole frames the file holds.
    bool isRaw() const { return rawFrameBytes_ > 0; }
    int64_t rawFrameBytes() const { return rawFrameBytes_; }
    int rawFrameCount() const { return rawFrameCount_; }
    // One line about a file opened all the same (a raw file cut short), "" when none.
    const std::string& notice() const { return notice_; }

private:
    bool openRaw(const std::string& url, const std::string& path);

    AVFormatContext* format_ = nullptr;
    int streamIndex_ = -1;
    std::string openError_;
    int64_t rawFrameBytes_ = 0;
    int rawFrameCount_ = 0;
    std::string notice_;
};

}  // namespace video
