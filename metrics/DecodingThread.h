#pragma once

#include "video/Planes.h"
#include "video/VideoSource.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace metrics {

// One video read frame after frame on a thread of its own, its planes queued a few frames
// ahead of the reader: the decoder never waits for the measuring, nor for the other video.
class DecodingThread {
public:
    enum class Status { planes, unreadable, end };
    struct Frame {
        int frame = 0;  // the frame's number
        Status status = Status::end;
        video::Planes planes;
    };
    // The format the planes of the `sequence`-th frame read are delivered in, waiting for
    // it where needed; false: that frame's planes are not wanted (it is passed over).
    using FormatOf = std::function<bool(int sequence, video::PlanesFormat& format)>;

    DecodingThread() = default;
    ~DecodingThread() { stop(); }
    DecodingThread(const DecodingThread&) = delete;
    DecodingThread& operator=(const DecodingThread&) = delete;

    // Reads `source` from where it stands, at most `ahead` frames ahead; the source is the
    // thread's alone until stop().
    void start(video::VideoSource& source, int ahead, FormatOf formatOf);
    // Stops reading (at once: the frames read ahead are dropped). The source then stands
    // after the last frame read.
    void stop();
    bool running() const { return thread_.joinable(); }

    // The next frame read, waiting for it; its planes are swapped into `planes`, whose own
    // buffers are used again for a later frame. Once the video has ended, `end` each time.
    Frame next(video::Planes& planes);

    // The format of the `sequence`-th frame's planes once it has been read (waiting for it);
    // false when that frame has no planes (it did not decode, or the video ended).
    bool formatOf(int sequence, video::PlanesFormat& format);

private:
    void run(video::VideoSource& source, int ahead, FormatOf formatOf);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Frame> frames_;          // read, not yet taken
    std::vector<video::Planes> spare_;  // buffers handed back, for frames to come
    // The formats of the frames read from sequence formatBase_ on (none: no planes).
    std::deque<std::optional<video::PlanesFormat>> formats_;
    int formatBase_ = 0;
    int taken_ = 0;  // frames next() handed out
    bool ended_ = false;
    bool stopping_ = false;
};

}  // namespace metrics
