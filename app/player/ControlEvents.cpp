// The one change handler of all panels: play toggles, seeks from the sliders,
// the speed choice, the about overlay and the frame-number export.
#include <algorithm>
#include <cmath>
#include <future>
#include <system_error>
#include <iostream>
#include <sstream>

#include "app/player/ComparisonApp.h"
#include "app/files/FrameExport.h"
#include "app/Speeds.h"
#include "gui/Button.h"
#include "gui/Canvas.h"
#include "gui/Slider.h"
#include "kit/Runtime.h"

namespace framepair {

namespace {

bool valueOf(gui::Widget* widget) {
    auto* button = dynamic_cast<gui::Button*>(widget);
    return button && button->getValue();
}

// Puts a toggle whose click was ignored back to what the program does.
void takeBack(gui::Widget* widget, bool value) {
    if (auto* button = dynamic_cast<gui::Button*>(widget)) button->setValue(value);
}

}  // namespace

void ComparisonApp::nudgeSlider(gui::Slider* slider, float delta) {
    float v = slider->getRangeValue() + delta;
    if (v < 0)
        v = 0;
    else if (v > slider->getMaximum())
        v = slider->getMaximum();
    slider->setValue(v);
}

void ComparisonApp::setSpeed(const std::string& option) {
    const Speed* speed = findSpeed(option);
    if (!speed) return;
    speedStep = speed->framesPerStep;
    kit::setFrameRate(static_cast<int>(baseFrameRate * speed->rateFactor));
}

void ComparisonApp::seekBoth() {
    // Video 2 on a thread of its own: the lanes share nothing. Without a thread to be had,
    // one after the other.
    std::future<bool> second;
    try {
        second = std::async(std::launch::async,
                            [this] { return video2().seekQuietly(video2().shownFrame()); });
    } catch (const std::system_error&) {
    }
    const bool first = video1.seekQuietly(video1.shownFrame());
    const bool read2 = second.valid() ? second.get() : video2().seekQuietly(video2().shownFrame());
    for (const auto& [lane, read] :
         {std::make_pair(&video1, first), std::make_pair(&video2(), read2)})
        if (!read) std::cout << "cannot read frame " << lane->shownFrame() << std::endl;
}

void ComparisonApp::onControlEvent(gui::EventArgs& event) {
    gui::Widget* widget = event.widget;  // read first: nested reports overwrite it
    if (!widget) return;
    const std::string name = widget->getName();

    if (name == "TIME: " && timeSync.isOn()) {
        moveMainInTime();
        return;
    }
    if (name == "TIME: ") {
        const float moved = timeSlider->getRangeValue() - mainPosition;
        for (VideoLane* lane : lanes()) {
            if (lane->frameMap) continue;  // it follows video 1 through the map
            const float before = lane->slider->getRangeValue();
            nudgeSlider(lane->slider, moved);
            // A video held at its end moves less than the timeline: the offset changes.
            if (std::fabs(lane->slider->getRangeValue() - before - moved) > 0.01f)
                stripStale = true;
        }
        if (isMapped())
            video2().slider->setValue(static_cast<float>(mappedFrame(video1.shownFrame())));
        seekBoth();
        mainPosition = timeSlider->getRangeValue();
        return;
    }
    for (VideoLane* lane : lanes()) {
        if (name == lane->sliderName()) {
            // Video 2 moved on its own leaves the map; video 1 moved takes video 2 along.
            if (lane->frameMap) dropFrameMap("video 2 moved on its own");
            lane->seek(lane->shownFrame());
            followFrameMap();
            stripStale = true;
            return;
        }
        if (name == lane->playToggleName()) {
            if (!mainPlaying && lane->frameMap && valueOf(widget))
                dropFrameMap("video 2 plays on its own");
            if (!mainPlaying)
                lane->playing = valueOf(widget);
            else
                takeBack(widget, lane->playing);  // the click is ignored during main play
            return;
        }
    }
    if (name == "PLAY_MAIN_BT") {
        mainPlaying = valueOf(widget);
    } else if (findSpeed(name)) {
        setSpeed(name);
    } else if (name == "ABOUT") {
        aboutPanel->setVisible(valueOf(widget));
    } else if (name == "EXPORT FRAME") {
        // The button reports true when pressed and false when released: one export a click.
        if (valueOf(widget)) exportFrameNumbers();
    }
}

void ComparisonApp::exportFrameNumbers() {
    const float time = timeSlider->getRangeValue();
    std::string error;
    if (writeFrameNumbers(exportFileName, video1.slider->getRangeValue(),
                          video2().slider->getRangeValue(), time, error))
        std::cout << "Wrote frame number to frames.txt" << std::endl;
    else
        std::cout << "Export failed: cannot write " << exportFileName << ": " << error << std::endl;
}

}  // namespace framepair
