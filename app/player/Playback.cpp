// The playback clock: each update advances the playing timelines by a whole
// number of frames. The positions live in the sliders: a video slider's value
// is the index of the frame shown, the time slider's value is the main
// position. Main play reads each update's frames while the window draws the
// update before (ReadAhead).
#include <algorithm>
#include <iostream>

#include "app/player/ComparisonApp.h"
#include "app/lanes/SliderFrames.h"
#include "gui/Slider.h"

namespace framepair {

void ComparisonApp::playMain() {
    struct Step {
        VideoLane& lane;
        int count = 0;  ///< frames the video moves on by
        bool moves = false;
        bool read = false;
    } steps[] = {{video1}, {video2()}};
    const float mainAfter = std::min(timeSlider->getRangeValue() + static_cast<float>(speedStep),
                                     timeSlider->getMaximum());
    for (Step& step : steps) {
        VideoLane& lane = step.lane;
        if (timeSync.isOn()) timeSync.relock(lane, mainPosition);
        // The frame shown, as a whole number, so the end rule and the next
        // position do not drift with the slider's rounding.
        const int shown = lane.shownFrame();
        // A mapped video 2 goes to the frame its map gives for video 1's next one (which
        // comes first): further across a span only it has, not at all across one it lacks.
        step.count = lane.frameMap
                         ? std::max(0, mappedFrame(video1.shownFrame() + steps[0].count) - shown)
                         : framesToMove(lane, shown, mainAfter);
        step.moves = step.count > 0;
        // The frames read while the last update was drawn are these very frames
        // unless something moved the video or changed the speed since; otherwise
        // its reader starts on them now, both videos' readers at once (one decoder
        // alone does not keep the cores busy), and reads on past them at once.
        if (!step.moves)
            lane.readAhead.putBack();
        else if (!lane.readAhead.holds(shown + 1, step.count))
            lane.readAhead.start(lane.source, shown + 1, step.count, !timeSync.isOn());
    }
    for (Step& step : steps)
        if (step.moves && step.lane.readAhead.holds(step.lane.shownFrame() + 1, step.count))
            step.read = step.lane.readAhead.take(step.lane.decodedFrame, &step.lane.shownAsDecoded);

    // Every slider moves by the same number of frames from its own value, so the
    // offsets between the videos and the timeline hold even between two frames.
    auto moveOn = [](gui::Slider* slider, int frames) {
        slider->setValue(movedByFrames(slider->getRangeValue(), frames));
    };
    for (Step& step : steps) {
        if (!step.moves) continue;
        VideoLane& lane = step.lane;
        // A frame that cannot be decoded (a damaged file) leaves the last picture.
        if (step.read)
            lane.upload();
        else
            std::cout << "cannot read frame " << lane.shownFrame() + step.count << std::endl;
        moveOn(lane.slider, step.count);
        if (timeSync.isOn()) timeSync.placed(lane);
    }
    const float mainBefore = timeSlider->getRangeValue();
    moveOn(timeSlider, speedStep);
    // A video held at its end while the timeline moves on changes the offset.
    const int mainMoved = frameAt(timeSlider->getRangeValue()) - frameAt(mainBefore);
    for (const Step& step : steps)
        if (!timeSync.isOn() && !step.lane.frameMap && (step.moves ? step.count : 0) != mainMoved)
            stripStale = true;

    // The next update's frames are read while the window draws this one, and the
    // runs after them too while each update moves a video by the same number of
    // frames (time-locked videos of different rates move by varying numbers).
    const float nextMain = std::min(timeSlider->getRangeValue() + static_cast<float>(speedStep),
                                    timeSlider->getMaximum());
    int video1Next = 0;
    for (VideoLane* lane : lanes()) {
        const int shown = lane->shownFrame();
        const int count = lane->frameMap ? mappedFrame(video1.shownFrame() + video1Next) - shown
                                         : framesToMove(*lane, shown, nextMain);
        if (lane == &video1) video1Next = count;
        if (count > 0) lane->readAhead.start(lane->source, shown + 1, count, !timeSync.isOn());
    }
}

void ComparisonApp::update() {
    if (!videosFound) return;
    // Main play goes on reading ahead through the update; otherwise the reading
    // stops before anything else uses the sources.
    if (!mainPlaying)
        for (VideoLane* lane : lanes()) lane->readAhead.finish();
    adoptFinalFrameCounts();
    finishAlignment();
    mainPosition = timeSlider->getRangeValue();
    layoutPanels();
    const bool resized = fitPicturesToDisplay();
    pauseStripWhileMainPlays();

    if (mainPlaying) {
        updateReadout();  // before the next frames are read ahead from the sources
        playMain();
        requestScopes();
        refreshStrip();
        return;
    }
    for (VideoLane* lane : lanes()) lane->readAhead.putBack();
    for (VideoLane* lane : lanes()) {
        if (lane->playing) {
            lane->playAlone(speedStep);
            if (lane == &video1) followFrameMap();
            stripStale = true;
        } else if (resized)
            lane->convertAgain();  // not stretched from the old size until the next frame
    }
    updateReadout();
    requestScopes();
    refreshStrip();
    prefetchHiddenRenditions();
}

}  // namespace framepair
