#include "app/lanes/TimeSync.h"

#include <algorithm>
#include <cmath>

#include "app/lanes/SliderFrames.h"
#include "app/lanes/VideoLane.h"

namespace framepair {

namespace {

// For a file that states no frame rate and has too few frames to tell one.
constexpr double fallbackFrameRate = 30;

}  // namespace

TimeSync::Lock& TimeSync::lockOf(const VideoLane& lane) { return locks_[lane.number == 1 ? 0 : 1]; }

const TimeSync::Lock& TimeSync::lockOf(const VideoLane& lane) const {
    return locks_[lane.number == 1 ? 0 : 1];
}

void TimeSync::start(const VideoLane& video1, const VideoLane& video2, float mainPosition) {
    double fastest = 0;
    for (const VideoLane* lane : {&video1, &video2})
        if (lane->source.isOpened()) fastest = std::max(fastest, lane->source.frameRate());
    mainFrameSeconds_ = 1.0 / (fastest > 0 ? fastest : fallbackFrameRate);
    for (const VideoLane* lane : {&video1, &video2}) lockAt(*lane, mainPosition);
    on_ = true;
}

void TimeSync::lockAt(const VideoLane& lane, float mainPosition) {
    Lock& lock = lockOf(lane);
    lock.hasFrames = lane.source.isOpened() && lane.source.frameAtTime(0) >= 0;
    lock.placedFrame = lane.shownFrame();
    lock.mainFrame = framepair::frameAt(mainPosition);
    lock.laneTime = lock.hasFrames ? lane.source.frameTime(lock.placedFrame) : 0;
}

int TimeSync::mainFrameCount(const VideoLane& video1, const VideoLane& video2) const {
    double longest = 0;
    for (const VideoLane* lane : {&video1, &video2}) {
        if (!lockOf(*lane).hasFrames) continue;
        const video::VideoSource& source = lane->source;
        const double rate = source.frameRate();
        // The last frame lasts as long as a frame of its video.
        const double end =
            source.frameTime(source.frameCount() - 1) + 1.0 / (rate > 0 ? rate : fallbackFrameRate);
        longest = std::max(longest, end);
    }
    // Timestamps are rounded (to milliseconds in Matroska): an end less than a tenth of a
    // main frame past a whole number of them is that number.
    return std::max(1, static_cast<int>(std::ceil(longest / mainFrameSeconds_ - 0.1)));
}

void TimeSync::relock(const VideoLane& lane, float mainPosition) {
    if (lane.shownFrame() != lockOf(lane).placedFrame) lockAt(lane, mainPosition);
}

int TimeSync::frameAt(const VideoLane& lane, float mainPosition) const {
    const Lock& lock = lockOf(lane);
    if (!lock.hasFrames) return lane.shownFrame();
    // Whole main frames, as the sliders count them (a dragged 60.4 is frame 60).
    const int mainFrames = framepair::frameAt(mainPosition) - lock.mainFrame;
    return lane.source.frameAtTime(lock.laneTime + mainFrames * mainFrameSeconds_);
}

void TimeSync::placed(const VideoLane& lane) { lockOf(lane).placedFrame = lane.shownFrame(); }

}  // namespace framepair
