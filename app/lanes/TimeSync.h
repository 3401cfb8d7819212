#pragma once
#include <array>

namespace framepair {

struct VideoLane;

/// Time-locked play, for videos of different frame rates. The main timeline
/// counts frames at the faster video's rate (its "main frames"); each video
/// shows the frame whose presentation interval holds the main time plus that
/// video's offset. A video's offset is set where the video stands when the
/// lock starts, and again whenever the video is moved on its own (its slider,
/// playing alone): it then keeps the frame it was moved to.
class TimeSync {
public:
    /// Locks both lanes to the main timeline standing at `mainPosition`, each
    /// at the frame it shows now, so nothing moves. Waits for the lanes' frame
    /// times (the files' index).
    void start(const VideoLane& video1, const VideoLane& video2, float mainPosition);
    void stop() { on_ = false; }
    bool isOn() const { return on_; }

    /// How long one main frame lasts: one frame of the faster video, in seconds.
    double mainFrameSeconds() const { return mainFrameSeconds_; }
    /// The main frames it takes to show both videos to their last frame.
    int mainFrameCount(const VideoLane& video1, const VideoLane& video2) const;

    /// Before the main timeline moves away from `mainPosition`: a lane moved on
    /// its own since the timeline last placed it is locked again where it stands.
    void relock(const VideoLane& lane, float mainPosition);
    /// The frame the lane shows with the main timeline at `mainPosition`.
    int frameAt(const VideoLane& lane, float mainPosition) const;
    /// The main timeline has placed the lane at the frame it shows now.
    void placed(const VideoLane& lane);

private:
    /// Where a lane is locked: its time at a main position, and the frame the
    /// main timeline last put it at.
    struct Lock {
        bool hasFrames = false;
        double laneTime = 0;
        int mainFrame = 0;
        int placedFrame = -1;
    };
    Lock& lockOf(const VideoLane& lane);
    const Lock& lockOf(const VideoLane& lane) const;
    void lockAt(const VideoLane& lane, float mainPosition);

    bool on_ = false;
    double mainFrameSeconds_ = 1.0 / 30;
    std::array<Lock, 2> locks_;
};

}  // namespace framepair
