// Time-locked play: switching the main timeline between frames and time, and
// moving the videos when the main timeline moves in time (TimeSync).
#include <algorithm>

#include "app/player/ComparisonApp.h"
#include "gui/Slider.h"

namespace framepair {

void ComparisonApp::setTimeLocked(bool on) {
    if (!videosFound || on == timeSync.isOn()) return;
    // The frame times come from the sources: frames being read ahead are finished first.
    for (VideoLane* lane : lanes()) lane->readAhead.finish();
    if (on)
        timeSync.start(video1, video2(), timeSlider->getRangeValue());
    else
        timeSync.stop();
    // Main frames last one frame of the faster video, so the timeline's length changes.
    timeSlider->setMaximum(static_cast<float>(mainTimelineLength()));
    mainPosition = timeSlider->getRangeValue();
    stripStale = true;
}

int ComparisonApp::mainTimelineLength() const {
    return timeSync.isOn() ? timeSync.mainFrameCount(video1, video2()) : maxFrameCount;
}

void ComparisonApp::moveMainInTime() {
    const float moved = timeSlider->getRangeValue();
    for (VideoLane* lane : lanes()) {
        lane->readAhead.finish();
        timeSync.relock(*lane, mainPosition);
        lane->slider->setValue(static_cast<float>(timeSync.frameAt(*lane, moved)));
        lane->seek(lane->shownFrame());
        timeSync.placed(*lane);
    }
    mainPosition = moved;
}

int ComparisonApp::framesToMove(const VideoLane& lane, int shown, float mainAfter) const {
    if (timeSync.isOn()) return std::max(0, timeSync.frameAt(lane, mainAfter) - shown);
    // A video too close to its end stays where it is.
    return lane.slider->getMaximum() > static_cast<float>(shown + speedStep) ? speedStep : 0;
}

}  // namespace framepair
