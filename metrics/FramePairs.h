#pragma once

#include "video/Planes.h"
#include "video/VideoSource.h"

#include <string>
#include <vector>

namespace metrics {

// Two videos read side by side for measuring: the planes of a frame of video 1 and of a
// frame of video 2, the second converted to the first's pixel format and size (bicubic)
// so that the two can be compared. Both files are decoded at the same time.
class FramePairs {
public:
    // False when either file cannot be read; error() then says which and why.
    bool open(const std::string& path1, const std::string& path2);
    const std::string& error() const { return error_; }
    // A line for each file opened all the same but with something to say (a raw file that
    // is not a whole number of frames), as "PATH: what".
    const std::vector<std::string>& notices() const { return notices_; }
    // The final frame counts (waiting for the files' indexes when needed).
    int frameCount1() const { return source1_.finalFrameCount(); }
    int frameCount2() const { return source2_.finalFrameCount(); }
    double frameRate1() const { return source1_.frameRate(); }
    double frameRate2() const { return source2_.frameRate(); }

    // The next read() delivers video 1 frame `frame1` and video 2 frame `frame2`.
    bool seek(int frame1, int frame2);

    enum class Read {
        pair,        // both frames read
        unreadable,  // one of them failed to decode (the pair is passed over)
        end          // either video has ended
    };
    // The next frame of each video and their numbers.
    Read read(video::Planes& planes1, video::Planes& planes2, int& frame1, int& frame2);

    // Video 1 frame `frame1` and video 2 frame `frame2`, each file read on from where it
    // stands (a seek only for a frame behind it or past a keyframe ahead). A frame that is
    // the one delivered last is not read again: its planes are left as they are, so pass
    // the same planes every call (pairs that repeat a frame of the slower video).
    Read readPair(int frame1, int frame2, video::Planes& planes1, video::Planes& planes2);

private:
    video::VideoSource source1_, source2_;
    int delivered1_ = -1, delivered2_ = -1;  // the frames readPair() delivered last
    std::string error_;
    std::vector<std::string> notices_;
};

}  // namespace metrics
