#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace video {

class InputFile;

// The presentation timestamps of every frame a video stream presents, in presentation
// order, and the timestamps of its keyframes (the points a seek can start decoding from).
// Built by reading the packets without decoding them.
class FrameIndex {
public:
    // Reads every packet of the input's video stream from where the input stands, until
    // the end or until `cancelled` is set. False when the stream has no timed frame.
    bool build(InputFile& input, const std::atomic<bool>* cancelled = nullptr);

    int frameCount() const { return static_cast<int>(timestamps_.size()); }
    // The stream has no presentation timestamps: frames are numbered in decoding order.
    bool countsFrames() const { return countsFrames_; }
    int64_t timestampOf(int frame) const { return timestamps_[frame]; }

    // The frame shown at `timestamp` (the first, where several frames have it), or -1 when
    // no frame has it.
    int frameAt(int64_t timestamp) const;
    // The frame a decoder delivers with `timestamp` right after frame `previous`: where
    // frames share a timestamp, the one after `previous` when `previous` has it too.
    int frameAfter(int previous, int64_t timestamp) const;
    // The last frame whose timestamp is at or before `timestamp`, or -1 when none is.
    int lastFrameAtOrBefore(int64_t timestamp) const;

    // A frame decoding can start from: its presentation timestamp, and what finds its own
    // packet among the others (its decoding timestamp and its position in the file, each
    // unknown where the container does not give it).
    struct Keyframe {
        int64_t timestamp;
        int64_t decodingTimestamp;
        int64_t position;
    };
    // The last keyframe shown at or before `timestamp`; false when none is.
    bool keyframeAtOrBefore(int64_t timestamp, Keyframe& key) const;
    // The keyframe decoding starts at to reach `frame`: the last shown at or before it, but
    // where the frame shares its timestamp with others, the last before all of them (the
    // decoder then delivers them in their order). False when none is.
    bool keyframeToReach(int frame, Keyframe& key) const;
    // The keyframe before the one shown at `keyTimestamp`; false when that is the first.
    bool keyframeBefore(int64_t keyTimestamp, Keyframe& previous) const;
    // The timestamps to ask the container to seek to so that it lands at or before `key`'s
    // packet, the closest first: containers seek by presentation or by decoding time, or
    // search the file, and may land a little past it; then at the keyframes before.
    std::vector<int64_t> seekPointsFor(const Keyframe& key) const;

private:
    bool buildRaw(const InputFile& input);

    std::vector<int64_t> timestamps_;
    std::vector<Keyframe> keyframes_;  // by presentation timestamp
    bool countsFrames_ = false;
};

}  // namespace video
